#include "packer/pack/refused_names.h"

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/pack/folder_scan.h"

namespace quillspan::packer {
namespace {

// A common code page that holds every name of the tree and the refused ones, so that one
// --codepage stores them all; 0 when none does. The refused names are tried first: they
// rule out most pages before the whole tree is looked at.
bool Holds(CodePage& page, const ScannedTree& tree) {
  for (const ScannedFolder& folder : tree.folders) {
    if (!page.Encode(folder.shownPath)) return false;
    for (const ScannedFile& file : folder.files) {
      if (!page.Encode(ShownPath(folder, file))) return false;
    }
  }
  return true;
}

unsigned PageForEveryName(const std::vector<std::string>& refused, const ScannedTree& tree,
                          unsigned current) {
  for (const unsigned number : kCommonCodePages) {
    if (number == current) continue;
    try {
      CodePage page(number);
      bool holdsRefused = true;
      for (const std::string& name : refused) holdsRefused = holdsRefused && page.Encode(name);
      if (holdsRefused && Holds(page, tree)) return number;
    } catch (const PackerError&) {
      // A page this system cannot convert is no hint to give.
    }
  }
  return 0;
}

}  // namespace

void RefusedNames::ThrowIfAny(const ScannedTree& tree) const {
  if (names_.empty()) return;
  const unsigned current = codePage_.Number();
  std::vector<std::string> outside;
  for (const Name& name : names_) {
    if (name.reason == Reason::NotInCodePage) outside.push_back(name.shown);
  }
  const unsigned forAll = outside.empty() ? 0 : PageForEveryName(outside, tree, current);

  // TRANSLATORS: the number of names; the list of them follows, one a line.
  std::string text = Format(
      TranslatePlural("%s name of the folder cannot be stored in the package:",
                      "%s names of the folder cannot be stored in the package:", names_.size()),
      names_.size());
  for (std::size_t i = 0; i < names_.size() && i < kListed; ++i) {
    const Name& name = names_[i];
    std::string why;
    switch (name.reason) {
      case Reason::NotInCodePage: {
        const unsigned holding = forAll ? 0 : CommonCodePageHolding({name.shown}, current);
        why = holding ? Format(Translate("not in code page %s; code page %s holds it"), current,
                               holding)
                      : Format(Translate("not in code page %s"), current);
        break;
      }
      case Reason::TooLong:
        why = Format(Translate("longer than 255 bytes in code page %s"), current);
        break;
      case Reason::RefusedByWindows:
        why = Translate("Windows does not accept this name");
        break;
    }
    text += "\n  \"" + name.shown + "\": " + why;
  }
  if (names_.size() > kListed) {
    const std::size_t rest = names_.size() - kListed;
    text += "\n  " + Format(TranslatePlural("and %s more", "and %s more", rest), rest);
  }
  if (forAll) {
    text += "\n" + Format(Translate("--codepage %s holds every name of the folder"), forAll);
  }
  throw InputError(text);
}

}  // namespace quillspan::packer
