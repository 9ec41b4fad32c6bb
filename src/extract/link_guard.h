#pragma once
// Junctions and symbolic links under the destination. A folder of the catalogue that is
// (or has become) a link would send the run's files, or the undo's deletions, to wherever
// the link points; so neither writes, nor deletes, through one. The destination root
// itself is the user's choice and is not looked at.
#include <cstddef>
#include <string>

namespace quillspan {

// The entry at path is a reparse point (a junction or a symbolic link). A missing entry
// is not.
bool IsLink(const std::wstring& path);

// Some level of path after its first rootLength characters (the destination root and its
// backslash), the last level included, is a link. Levels that do not exist yet are not.
bool GoesThroughLink(const std::wstring& path, std::size_t rootLength);

}  // namespace quillspan
