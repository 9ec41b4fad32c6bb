/*
 * Gives a test its own folder with a fresh name under the temp path and fills or empties it. The
 * constructor sets path_ once, ending in a backslash, so relative names are simply appended to it.
 * RemoveTree adds its own backslash, which is why the destructor cuts the last character off
 * before calling it.
 */
#include "temp_folder.h"

#include <stdexcept>

#include "win/handle.h"

namespace quillspan::dirtree::test {
namespace {

std::wstring LongTempPath() {
  wchar_t shortPath[MAX_PATH];
  GetTempPathW(MAX_PATH, shortPath);
  wchar_t longPath[MAX_PATH];
  if (!GetLongPathNameW(shortPath, longPath, MAX_PATH)) return shortPath;
  std::wstring path = longPath;
  if (path.back() != L'\\') path += L'\\';
  return path;
}

}  // namespace

TempFolder::TempFolder() {
  static unsigned counter = 0;
  const std::wstring base = LongTempPath();
  for (;;) {
    // The process id separates test processes running side by side, the counter the folders within
    // one. Process 812 tries qs-dirtree-812-1 first, then qs-dirtree-812-2 if the first name is
    // already taken.
    path_ = base + L"qs-dirtree-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter) + L"\\";
    if (CreateDirectoryW(path_.c_str(), nullptr)) return;
    // Only a name in use leads to the next number; another error could repeat without end.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("CreateDirectoryW");
  }
}

TempFolder::~TempFolder() { RemoveTree(path_.substr(0, path_.size() - 1)); }

std::wstring TempFolder::TreePath(const std::wstring& relative) const {
  std::wstring path = path_ + relative;
  path[0] = static_cast<wchar_t>(towlower(path[0]));
  return path;
}

std::wstring TempFolder::MakeFolder(const std::wstring& relative, DWORD attributes) {
  const std::wstring path = path_ + relative;
  if (!CreateDirectoryW(path.c_str(), nullptr)) throw std::runtime_error("CreateDirectoryW");
  if (attributes) SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY);
  return path + L"\\";
}

std::wstring TempFolder::MakeFile(const std::wstring& relative, DWORD attributes) {
  const std::wstring path = path_ + relative;
  if (!win::UniqueFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)))
    throw std::runtime_error("CreateFileW");
  // Set afterwards: CreateFile adds the archive bit to what it is given.
  SetFileAttributesW(path.c_str(), attributes);
  return path;
}

void TempFolder::Remove(const std::wstring& relative) { RemoveTree(path_ + relative); }

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Keeps at most the directory bit, because a read-only entry would make the deletes below fail.
  SetFileAttributesW(path.c_str(), attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW entry;
  if (win::UniqueFind find{FindFirstFileW((path + L"\\*").c_str(), &entry)}) {
    do {
      const std::wstring name = entry.cFileName;
      // Following ".." would climb out and delete the parent folder's contents.
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(find.get(), &entry));
  }
  // Works only on an empty folder, so the entries go first.
  RemoveDirectoryW(path.c_str());
}

}  // namespace quillspan::dirtree::test
