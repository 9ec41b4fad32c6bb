#pragma once
// The file services the extract action and the removal use, one Win32 call each, with
// failures returned rather than thrown: every caller turns them into its own message.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillspan::win {

struct DirectoryEntry {
  DWORD attributes = 0;
  std::wstring name;  // as the directory spells it ("." and ".." for those paths)
  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool IsReadOnly() const { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }
};

enum class HiddenEntries { Found, NotFound };

// The one directory entry named exactly by path, or nothing. Never expands wildcards: a
// path holding '*' or '?' names no entry. With HiddenEntries::NotFound, hidden and system
// entries count as absent.
std::optional<DirectoryEntry> LookUpEntry(const std::wstring& path, HiddenEntries hidden);

std::optional<DWORD> FileAttributes(const std::wstring& path);
bool SetFileAttributesTo(const std::wstring& path, DWORD attributes);
// Clears the read-only attribute and keeps the others.
bool ClearReadOnly(const std::wstring& path);
// A file (not a folder) exists at path; hidden, system and read-only files count.
bool FileExists(const std::wstring& path);

// Creates one folder level; its parent must exist, and an existing entry is a failure.
bool CreateFolder(const std::wstring& path);
bool DeleteFileAt(const std::wstring& path);
// Removes an empty folder.
bool RemoveFolder(const std::wstring& path);

// Sets the last-write time of an open file from an MS-DOS date and time taken as local
// time; creation and last-access times stay.
bool SetLastWriteFromDosTime(HANDLE file, std::int32_t dosTime);
// The last-write time of a file as an MS-DOS date and time in local time (two-second
// resolution), the way it is compared with the times a package stores.
std::optional<std::int32_t> LastWriteDosTime(const std::wstring& path);

// Free bytes of drive number 1 (A:) to 26 (Z:); nothing for any other number or when the
// drive cannot tell.
std::optional<std::int64_t> DriveFreeBytes(int driveNumber);

// The user's temporary folder, with its trailing backslash.
std::wstring TempFolder();
// path made absolute against the current folder and drive; path itself on failure.
std::wstring FullPath(const std::wstring& path);

// The form of path that the wide file functions take at any length. A path that reaches
// the classic limits (MAX_PATH, and 248 for a folder to be created) is made absolute and
// gets the \\?\ prefix (\\?\UNC\ for a network path), which turns off the limit and
// every rewriting of the text; shorter paths are returned as they are.
std::wstring ExtendedLengthPath(const std::wstring& path);

}  // namespace quillspan::win
