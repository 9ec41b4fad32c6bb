#pragma once
// The order of a node's children: by kind first (folders before files), then by name
// without regard to case, under the user's locale.
#include <string>
#include <string_view>

#include "dirtree/node_info.h"

namespace quillspan::dirtree {

// The user's locale, ignoring case: negative, zero or positive.
int CompareNames(std::wstring_view a, std::wstring_view b);

// The same order as a byte string: two keys compared bytewise (as std::string compares)
// answer what CompareNames answers for their names. Sorting 10,000 names by key costs
// one locale call per name instead of one per comparison.
std::string SortKey(std::wstring_view name);
// Appends SortKey(name) to keys and answers its length: the keys of a whole folder in
// one buffer, instead of one allocation each.
size_t AppendSortKey(std::wstring_view name, std::string& keys);
// What AppendSortKey may take of the buffer while it works, for most names.
constexpr size_t SortKeyRoom(std::wstring_view name) { return name.size() * 4 + 16; }

// Folders before files, each by key. (Drives are never sorted: they are added in letter
// order.)
int CompareNodes(NodeKind kindA, std::string_view keyA, NodeKind kindB, std::string_view keyB);

}  // namespace quillspan::dirtree
