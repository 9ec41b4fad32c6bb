// libFuzzer target: any bytes as a compiled gettext catalogue, and as a plural rule. The
// Windows packer reads the catalogue found beside it at start-up: it must be taken or
// refused, never crash, recurse without end, hang or copy its texts once per reference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "packer/i18n/mo_catalogue.h"
#include "packer/i18n/plural_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillspan::packer;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto catalogue = MoCatalogue::FromBytes(std::string(input))) {
    // Texts the packer asks for, a plural among them, and the header's own empty key.
    for (const char* original : {"", "packing", "%s file", "the file \"%s\" cannot be read"}) {
      catalogue->Find(original);
      for (const std::uint64_t n : {0ull, 1ull, 2ull, 5ull, 21ull, 1000000ull, ~0ull}) {
        catalogue->FindPlural(original, n);
      }
    }
  }
  // The same bytes as the text of a rule, and as a header that carries one.
  for (const auto& rule : {PluralRule::Parse(input, 3),
                           PluralRule::FromHeader("Plural-Forms: " + std::string(input))}) {
    if (!rule) continue;
    for (const std::uint64_t n : {0ull, 1ull, 2ull, 11ull, 101ull, ~0ull}) rule->FormFor(n);
  }
  return 0;
}
