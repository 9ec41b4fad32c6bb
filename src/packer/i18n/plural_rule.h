#pragma once
// The plural rule of a gettext catalogue ("Plural-Forms: nplurals=2; plural=(n > 1);"): a C
// expression of n, evaluated here for the Windows build, which has no libintl to do it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace quillspan::packer {

class PluralRule {
 public:
  // The rule of a catalogue header; nothing when it has none or it does not parse.
  static std::optional<PluralRule> FromHeader(std::string_view header);
  // Whether the header gives a rule at all (which FromHeader may still refuse).
  static bool HeaderHasRule(std::string_view header);
  // The expression alone ("n != 1"); nothing when it does not parse, is longer than 1024
  // characters, nests deeper than 32 levels or makes a tree taller than 64, or when forms
  // is 0 or above 100.
  static std::optional<PluralRule> Parse(std::string_view expression, unsigned forms);

  // The index of the form for n, always below the number of forms.
  unsigned FormFor(std::uint64_t n) const;

  struct Node;

 private:
  PluralRule(std::shared_ptr<const Node> root, unsigned forms)
      : root_(std::move(root)), forms_(forms) {}
  std::shared_ptr<const Node> root_;
  unsigned forms_;
};

}  // namespace quillspan::packer
