#pragma once
// The order of a node's children: by kind first (folders before files), then by name
// without regard to case, under the user's locale.
#include <string>
#include <string_view>

#include "dirtree/item_info.h"

namespace quillspan::dirtree {

// The user's locale, ignoring case: negative, zero or positive.
int CompareNames(std::wstring_view a, std::wstring_view b);

// The same order as a byte string: two keys compared bytewise (as std::string compares)
// answer what CompareNames answers for their names. Sorting 10,000 names by key costs
// one locale call per name instead of one per comparison.
std::string SortKey(std::wstring_view name);

// Folders before files, each by key. (Drives are never sorted: they are added in letter
// order.)
int CompareNodes(TNodeKind kindA, const std::string& keyA, TNodeKind kindB,
                 const std::string& keyB);

}  // namespace quillspan::dirtree
