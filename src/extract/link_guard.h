#pragma once
// Junctions and symbolic links under the destination. A folder of the catalogue that is
// (or has become) a link would send the run's files, or the undo's deletions, to wherever
// the link points; so neither writes, nor deletes, through one. The destination root
// itself is the user's choice and is not looked at.
#include <cstddef>
#include <string>
#include <vector>

#include "win/handle.h"

namespace quillspan {

// The entry at path is a reparse point (a junction or a symbolic link). A missing entry
// is not.
bool IsLink(const std::wstring& path);

// Some level of path after its first rootLength characters (the destination root and its
// backslash), the last level included, is a link. Levels that do not exist yet are not.
bool GoesThroughLink(const std::wstring& path, std::size_t rootLength);

// The folder part of GoesThroughLink for the files of a run, which come folder by folder.
// The levels of a file's folder are looked at when the first file of that folder comes,
// and each level found plain is then held open without leave to delete or rename it: none
// of them can be swapped for a link while the folder's files are written, and later files
// cost no look at all. Levels shared with the next folder stay held. The file's own level
// is the caller's to look at, with whatever else it wants to know of it.
class FolderLinkGuard {
 public:
  // rootLength: as for GoesThroughLink.
  explicit FolderLinkGuard(std::size_t rootLength);
  FolderLinkGuard(const FolderLinkGuard&) = delete;
  FolderLinkGuard& operator=(const FolderLinkGuard&) = delete;

  // Some level of target's folder below the root is a link.
  bool FolderGoesThroughLink(const std::wstring& target);
  // Lets go of every held level: they must be free before the run's folders are removed.
  void Release();

 private:
  struct HeldLevel {
    std::wstring path;  // with its trailing backslash
    win::UniqueFile handle;
  };
  // Holds every level of folder (with its trailing separator) below the root; false when
  // one of them is a link or cannot be held.
  bool HoldFolder(const std::wstring& folder);

  std::size_t rootLength_;
  std::vector<HeldLevel> held_;  // outermost first
};

}  // namespace quillspan
