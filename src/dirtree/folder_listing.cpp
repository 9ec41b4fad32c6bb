/*
 * Tells whether a folder has anything to list: the callback passes over dot entries and returns
 * false to stop ListFolder.
 */
#include "dirtree/folder_listing.h"

namespace quillspan::dirtree {

bool HasEntries(const std::wstring& folder, std::uint32_t searchAttr) {
  bool found = false;
  ListFolder(folder + L"*.*", searchAttr, [&](const WIN32_FIND_DATAW& entry) {
    found = !IsDotEntry(entry.cFileName);
    return !found;
  });
  return found;
}

}  // namespace quillspan::dirtree
