#pragma once
// The names of a folder that a package cannot store, gathered over the whole scan, so that
// one run lists them all (up to a limit) instead of stopping at the first, each with a code
// page that would hold it when a common one does.
#include <string>
#include <vector>

#include "packer/i18n/code_page.h"

namespace quillspan::packer {

struct ScannedTree;

class RefusedNames {
 public:
  enum class Reason { NotInCodePage, TooLong, RefusedByWindows };

  // Listed one by one; the rest are counted.
  static constexpr std::size_t kListed = 20;

  explicit RefusedNames(CodePage& codePage) : codePage_(codePage) {}

  // shown: the path inside the folder, UTF-8, '/'-separated.
  void Add(const std::string& shown, Reason reason) { names_.push_back({shown, reason}); }
  bool Empty() const { return names_.empty(); }

  // Throws InputError listing the names refused, when there are any. tree: the folder as
  // scanned, for a code page that holds every name in it.
  void ThrowIfAny(const ScannedTree& tree) const;

 private:
  struct Name {
    std::string shown;
    Reason reason;
  };
  CodePage& codePage_;
  std::vector<Name> names_;
};

}  // namespace quillspan::packer
