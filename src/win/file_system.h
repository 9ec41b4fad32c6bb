#pragma once
// The file services the extract action and the removal use, one Win32 call each, with
// failures returned rather than thrown: every caller turns them into its own message.
// Every path is handed to the system in its extended-length form when it is long (see
// ExtendedLengthPath), so no function here stops at MAX_PATH.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win/handle.h"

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

// The entry at path itself, never what a link there points to, opened for access and
// shared with everyone (attribute access takes nothing from another program's open).
// What the handle then tells is about the entry that was opened, whatever the name names
// a moment later. Folders open too.
UniqueFile OpenEntryItself(const std::wstring& path, DWORD access);
// The attributes of an open entry (FILE_READ_ATTRIBUTES access).
std::optional<DWORD> AttributesOf(HANDLE entry);
// Sets the attributes of an open entry (FILE_WRITE_ATTRIBUTES access); its times stay.
bool SetAttributesOf(HANDLE entry, DWORD attributes);
// What tells one file from another on the machine, whatever its names: its volume's serial
// number and its index there. All zero: unknown.
// Which file of its volume an entry is: its file index (FILE_INTERNAL_INFORMATION). The
// volume is left out because every file a run compares lies below one destination root,
// where no level may be a junction or mount point; and asking for it
// (GetFileInformationByHandle) costs half a millisecond a call under Wine, where this is
// asked once for every file a run writes.
struct FileIdentity {
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
  bool Known() const { return index != 0; }
};
// The identity of an open file or folder; zero when the system does not tell it.
FileIdentity IdentityOf(HANDLE entry);
// Marks an open file for deletion when its last handle is closed (DELETE access): the file
// that goes is the one the handle holds, whatever its name names by then.
bool DeleteWhenClosed(HANDLE file);
// Gives an entry another name in the same volume; never replaces what is at to.
bool RenameEntry(const std::wstring& from, const std::wstring& to);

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

// Bytes the user may still write in folder, or, when it does not exist, in the nearest
// folder above it that does; nothing when no level of it can tell.
std::optional<std::int64_t> FolderFreeBytes(const std::wstring& folder);

// The user's temporary folder in its long form (no 8.3 names), with its trailing backslash;
// empty when the system gives none.
std::wstring TempFolder();
// The full path of the running program, however long.
std::wstring RunningProgramPath();
// path made absolute against the current folder and drive; path itself on failure.
std::wstring FullPath(const std::wstring& path);

// The form of path that the wide file functions take at any length. A path that reaches
// the classic limits (MAX_PATH, and 248 for a folder to be created) is made absolute and
// gets the \\?\ prefix (\\?\UNC\ for a network path), which turns off the limit and
// every rewriting of the text; shorter paths are returned as they are.
std::wstring ExtendedLengthPath(const std::wstring& path);

}  // namespace quillspan::win
