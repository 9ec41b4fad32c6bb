#include "win/file_system.h"

#include "win/handle.h"

namespace quillspan::win {
namespace {

bool HasWildcard(const std::wstring& path) {
  return path.find_first_of(L"*?") != std::wstring::npos;
}

// Every path below reaches the system through here, so that a long destination or
// catalogue path works wherever an ordinary one does.
std::wstring SystemPath(const std::wstring& path) { return ExtendedLengthPath(path); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// path less its last level, with a trailing backslash; empty when nothing is left above it.
std::wstring ParentFolder(std::wstring path) {
  while (!path.empty() && IsSeparator(path.back())) path.pop_back();
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  path.resize(slash + 1);
  return path;
}

}  // namespace

std::optional<DirectoryEntry> LookUpEntry(const std::wstring& path, HiddenEntries hidden) {
  // FindFirstFileW takes its argument as a pattern; a catalogue or typed name could hold
  // wildcards and must not match some other entry.
  if (path.empty() || HasWildcard(path)) return std::nullopt;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(SystemPath(path).c_str(), &data));
  if (!find) return std::nullopt;
  if (hidden == HiddenEntries::NotFound &&
      (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
    return std::nullopt;
  }
  return DirectoryEntry{data.dwFileAttributes, data.cFileName};
}

std::optional<DWORD> FileAttributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool SetFileAttributesTo(const std::wstring& path, DWORD attributes) {
  // FILE_ATTRIBUTE_NORMAL stands for "none" and is valid only alone.
  return SetFileAttributesW(SystemPath(path).c_str(),
                            attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) != 0;
}

bool ClearReadOnly(const std::wstring& path) {
  const auto attributes = FileAttributes(path);
  return attributes && SetFileAttributesTo(path, *attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

bool FileExists(const std::wstring& path) {
  const auto attributes = FileAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

UniqueFile OpenEntryItself(const std::wstring& path, DWORD access) {
  return UniqueFile(CreateFileW(
      SystemPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<DWORD> AttributesOf(HANDLE entry) {
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info)) return std::nullopt;
  return info.FileAttributes;
}

bool SetAttributesOf(HANDLE entry, DWORD attributes) {
  // Zero times leave the times as they are; zero attributes would too, so "none" is
  // FILE_ATTRIBUTE_NORMAL here as well.
  FILE_BASIC_INFO info{};
  info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileInformationByHandle(entry, FileBasicInfo, &info, sizeof info) != 0;
}

FileIdentity IdentityOf(HANDLE entry) {
  // NtQueryInformationFile is ntdll's, which every process has loaded; FileInternalInformation
  // (6) gives the index alone. Documented in the driver kit, not in the Win32 headers.
  using QueryInformationFile = LONG(WINAPI*)(HANDLE, void* status, void* info, ULONG length,
                                            int informationClass);
  static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  struct {
    ULONG_PTR statusAndInformation[2];
  } status{};
  LARGE_INTEGER index{};
  constexpr int kFileInternalInformation = 6;
  if (!query || query(entry, &status, &index, sizeof index, kFileInternalInformation) < 0) {
    return {};
  }
  return {static_cast<std::uint64_t>(index.QuadPart)};
}

bool DeleteWhenClosed(HANDLE file) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

bool RenameEntry(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool CreateFolder(const std::wstring& path) {
  return CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
}
bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(SystemPath(path).c_str()) != 0; }
bool RemoveFolder(const std::wstring& path) {
  return RemoveDirectoryW(SystemPath(path).c_str()) != 0;
}

bool SetLastWriteFromDosTime(HANDLE file, std::int32_t dosTime) {
  const auto packed = static_cast<std::uint32_t>(dosTime);
  FILETIME local, utc;
  return DosDateTimeToFileTime(static_cast<WORD>(packed >> 16), static_cast<WORD>(packed & 0xFFFF),
                               &local) &&
         LocalFileTimeToFileTime(&local, &utc) && SetFileTime(file, nullptr, nullptr, &utc);
}

std::optional<std::int32_t> LastWriteDosTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  FILETIME local;
  WORD date, time;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) return std::nullopt;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return std::nullopt;
  return static_cast<std::int32_t>((std::uint32_t(date) << 16) | time);
}

std::optional<std::int64_t> FolderFreeBytes(const std::wstring& folder) {
  if (folder.empty()) return std::nullopt;
  // Asked of the folder itself, not of its drive's root: a folder may lie on another volume
  // mounted there, and a network path has no drive letter at all. A destination that does
  // not exist yet is answered for by the nearest folder above it that does.
  for (std::wstring at = FullPath(folder); !at.empty(); at = ParentFolder(at)) {
    if (!IsSeparator(at.back())) at += L'\\';  // a share must end in one
    ULARGE_INTEGER available, total, free;
    // What this user may write (quotas included), in 64 bits: today's drives hold more
    // than a signed 32-bit count can say.
    if (GetDiskFreeSpaceExW(SystemPath(at).c_str(), &available, &total, &free)) {
      return static_cast<std::int64_t>(available.QuadPart);
    }
  }
  return std::nullopt;
}

std::wstring TempFolder() {
  std::wstring temp(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
    if (n == 0) return {};
    if (n < temp.size()) {
      temp.resize(n);
      break;
    }
    temp.resize(n + 1);
  }
  // TMP may name the folder in its short 8.3 form (C:\USERS\JOAOSI~1\...), which the
  // tree lists under its long name only.
  const DWORD needed = GetLongPathNameW(temp.c_str(), nullptr, 0);
  if (needed == 0) return temp;  // missing: shown as the system gives it
  std::wstring longForm(needed, L'\0');
  const DWORD n = GetLongPathNameW(temp.c_str(), longForm.data(), needed);
  if (n == 0 || n >= needed) return temp;
  longForm.resize(n);
  return longForm;
}

std::wstring RunningProgramPath() {
  // The path has no limit of its own (a long-path aware program may run from a deep
  // folder): the buffer grows until the whole path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (n == 0 || n >= needed) return path;
  full.resize(n);
  return full;
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
  // CreateDirectoryW refuses paths from 248 characters on (room for an 8.3 name is kept),
  // the other functions from MAX_PATH.
  constexpr std::size_t kLongestPlainPath = 247;
  if (path.size() <= kLongestPlainPath || path.starts_with(L"\\\\?\\")) return path;
  // Made absolute first: the prefix also turns off the completion of relative paths and
  // the folding of '/', "." and "..".
  const std::wstring full = FullPath(path);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace quillspan::win
