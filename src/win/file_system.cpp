#include "win/file_system.h"

#include "win/handle.h"

namespace quillspan::win {
namespace {

bool HasWildcard(const std::wstring& path) {
  return path.find_first_of(L"*?") != std::wstring::npos;
}

}  // namespace

std::optional<DirectoryEntry> LookUpEntry(const std::wstring& path, HiddenEntries hidden) {
  // FindFirstFileW takes its argument as a pattern; a catalogue or typed name could hold
  // wildcards and must not match some other entry.
  if (path.empty() || HasWildcard(path)) return std::nullopt;
  WIN32_FIND_DATAW data;
  UniqueFind find(FindFirstFileW(path.c_str(), &data));
  if (!find) return std::nullopt;
  if (hidden == HiddenEntries::NotFound &&
      (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
    return std::nullopt;
  }
  return DirectoryEntry{data.dwFileAttributes, data.cFileName};
}

std::optional<DWORD> FileAttributes(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool SetFileAttributesTo(const std::wstring& path, DWORD attributes) {
  // FILE_ATTRIBUTE_NORMAL stands for "none" and is valid only alone.
  return SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) !=
         0;
}

bool ClearReadOnly(const std::wstring& path) {
  const auto attributes = FileAttributes(path);
  return attributes && SetFileAttributesTo(path, *attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

bool FileExists(const std::wstring& path) {
  const auto attributes = FileAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CreateFolder(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != 0; }
bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }
bool RemoveFolder(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != 0; }

bool SetLastWriteFromDosTime(HANDLE file, std::int32_t dosTime) {
  const auto packed = static_cast<std::uint32_t>(dosTime);
  FILETIME local, utc;
  return DosDateTimeToFileTime(static_cast<WORD>(packed >> 16), static_cast<WORD>(packed & 0xFFFF),
                               &local) &&
         LocalFileTimeToFileTime(&local, &utc) && SetFileTime(file, nullptr, nullptr, &utc);
}

std::optional<std::int32_t> LastWriteDosTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FILETIME local;
  WORD date, time;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) return std::nullopt;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return std::nullopt;
  return static_cast<std::int32_t>((std::uint32_t(date) << 16) | time);
}

std::optional<std::int64_t> DriveFreeBytes(int driveNumber) {
  if (driveNumber < 1 || driveNumber > 26) return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(L'A' + driveNumber - 1), L':', L'\\', L'\0'};
  ULARGE_INTEGER available, total, free;
  // 64 bits: today's drives hold more than a signed 32-bit count can say.
  if (!GetDiskFreeSpaceExW(root, &available, &total, &free)) return std::nullopt;
  return static_cast<std::int64_t>(free.QuadPart);
}

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(buffer, n);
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
