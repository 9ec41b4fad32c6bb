#pragma once
// Reading one folder into what its node will hold: its subfolders and, when files are
// read, the files that the mask and the file type let through, grouped and sorted.
#include <cstdint>
#include <string>
#include <vector>

#include "dirtree/attribute_set.h"
#include "dirtree/node_info.h"

namespace quillspan::dirtree {

struct ListingSettings {
  std::wstring Mask = L"*.*";  // patterns separated by ";", taken in order
  AttributeSet ListedAttributes = kDefaultListedAttributes;
  bool ReadFiles = true;
};

struct ListedEntry {
  std::wstring Name;  // as the directory listing spelled it
  std::uint32_t Attributes;
  NodeKind Kind;    // kFolderNode or kFileNode
  bool HasEntries;  // folders: something is listed inside, so it gets a placeholder
};

// folder ends in a backslash. Folders first, then files, each group in CompareNodes
// order (by SortKey of the name). A file that matches two patterns is there twice. A
// folder that cannot be listed gives nothing.
std::vector<ListedEntry> ReadFolder(const std::wstring& folder, const ListingSettings& settings);

}  // namespace quillspan::dirtree
