/*
 * Gives each TempFolder a newly created folder and deletes its whole tree in the destructor, with
 * small file helpers beside it. The helpers throw nothing on a failed Windows call: reading gives
 * an empty string, while writing and removing fail silently, so a test that depends on them has to
 * check the outcome itself.
 */
#include "temp_folder.h"

#include "win/handle.h"

namespace quillspan::testing {

TempFolder::TempFolder(std::wstring_view prefix) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static unsigned counter = 0;
  for (;;) {
    path_ = std::wstring(temp) + std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) +
            L"_" + std::to_wstring(++counter);
    // Only a folder that did not exist yet is accepted. If an earlier process with the same id
    // left qs1234_1 behind, the next round tries qs1234_2.
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete a read-only file, so the attribute is cleared first.
  SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  win::UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(find.get(), &data));
  }
  // The search handle keeps the folder open and has to be closed before the folder can go.
  // RemoveDirectoryW takes only an empty folder, hence the recursion above.
  find.reset();
  RemoveDirectoryW(path.c_str());
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::wstring& path, std::string_view bytes) {
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file) WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing for writing lets a file be read while another handle still writes to it.
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char buffer[65536];
  // At the end of the file ReadFile succeeds with 0 bytes, so the loop tests both.
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  return bytes;
}

std::wstring ProgramFolder() {
  wchar_t exe[MAX_PATH];
  std::wstring path(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH));
  return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace quillspan::testing
