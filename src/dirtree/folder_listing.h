#pragma once
// The one directory enumeration every read of the tree goes through.
#include <windows.h>

#include <cstdint>
#include <string>

#include "win/file_system.h"
#include "win/handle.h"

namespace quillspan::dirtree {

// An entry is left out when it carries hidden, system, volume-label or directory and
// that attribute is not in searchAttr; read-only and archive never leave one out.
constexpr bool PassesAttributeFilter(std::uint32_t attributes, std::uint32_t searchAttr) {
  constexpr std::uint32_t kFiltered = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      0x08 /* volume label */ | FILE_ATTRIBUTE_DIRECTORY;
  return (attributes & kFiltered & ~searchAttr) == 0;
}

inline bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Calls visit(const WIN32_FIND_DATAW&) for every entry of searchPath (a folder and a
// pattern) that passes the filter, in the order the system yields them, until visit
// returns false. A folder that cannot be listed yields nothing.
template <class Visit>
void ListFolder(const std::wstring& searchPath, std::uint32_t searchAttr, Visit&& visit) {
  WIN32_FIND_DATAW entry;
  // The basic level skips the short names nobody here reads. A deep folder (one a package
  // was extracted to, say) is listed through its extended-length form.
  win::UniqueFind find(FindFirstFileExW(win::ExtendedLengthPath(searchPath).c_str(),
                                        FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                        FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return;
  do {
    if (PassesAttributeFilter(entry.dwFileAttributes, searchAttr) && !visit(entry)) return;
  } while (FindNextFileW(find.get(), &entry));
}

// True at the first listed entry other than . and .. of folder (which ends in a
// backslash); the listing stops there. This is the one-level look-ahead that decides
// whether a folder gets an expand button.
bool HasEntries(const std::wstring& folder, std::uint32_t searchAttr);

}  // namespace quillspan::dirtree
