#pragma once
// A compiled gettext catalogue (.mo), read whole: the Windows build translates from it, having
// no libintl. The format is the gettext manual's "The Format of GNU MO Files": a magic number
// that also gives the byte order, then two tables of (length, offset) pairs, originals sorted
// and their translations. A plural entry's original is "singular\0plural" and its translation
// the forms one after another, NUL-separated; a context is "context\4original".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "packer/i18n/plural_rule.h"

namespace quillspan::packer {

class MoCatalogue {
 public:
  // Nothing when the file is missing or is no well-formed catalogue: a string outside the
  // file or without its NUL, a plural rule that does not parse.
  static std::optional<MoCatalogue> Load(const std::filesystem::path& path);
  static std::optional<MoCatalogue> FromBytes(std::string bytes);

  // The translation of original, or nullptr when the catalogue has none.
  const char* Find(std::string_view original) const;
  // The form for n of the plural entry keyed by its singular; nullptr when there is none.
  const char* FindPlural(std::string_view singular, std::uint64_t n) const;

 private:
  MoCatalogue() = default;
  std::unique_ptr<const std::string> bytes_;  // the file: stays put when the catalogue moves
  // Views into bytes_, keyed by the first original.
  std::unordered_map<std::string_view, std::string_view> translations_;
  std::optional<PluralRule> plural_;
};

}  // namespace quillspan::packer
