#pragma once
// The order of a node's children: by kind first (folders before files), then by name
// without regard to case, under the user's locale.
#include <string_view>

#include "dirtree/item_info.h"

namespace quillspan::dirtree {

// The user's locale, ignoring case: negative, zero or positive.
int CompareNames(std::wstring_view a, std::wstring_view b);

// Drives compare by their letters, everything else by its whole text.
int CompareNodes(TNodeKind kindA, std::wstring_view textA, TNodeKind kindB,
                 std::wstring_view textB);

}  // namespace quillspan::dirtree
