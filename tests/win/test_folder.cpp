/*
 * Gives each test its own scratch folder on disk and helpers to fill, read and list it. The
 * constructor claims an unused name, and the destructor hands the path to RemoveTree, which
 * empties folders depth first. Setup and write helpers throw on failure, while removal ignores
 * failures and so leaves behind what it cannot delete.
 */
#include "test_folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "win/file_system.h"
#include "win/handle.h"

namespace quillspan::test {

TestFolder::TestFolder() {
  static int counter = 0;
  const std::wstring base =
      win::TempFolder() + L"qs-test-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  // A name already taken moves on to the next number: with process id 1234, qs-test-1234-1 gives
  // way to qs-test-1234-2. Another error ends the loop too, so the check after it is needed.
  do {
    path_ = base + std::to_wstring(++counter);
  } while (!CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
  if (!Exists(path_)) throw std::runtime_error("the test folder cannot be made");
}

TestFolder::~TestFolder() { RemoveTree(path_); }

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete read-only entries, so the attributes are cleared first; the saved
  // copy still tells files from folders.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  {
    win::UniqueFind find(FindFirstFileW((path + L"\\*").c_str(), &data));
    if (find) {
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
      } while (FindNextFileW(find.get(), &data));
    }
  }
  RemoveDirectoryW(path.c_str());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // A short write counts as failure.
  if (!file || !WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw std::runtime_error("a test file cannot be written");
  }
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing for writing lets a file be read while another handle has it open for writing.
  win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) throw std::runtime_error("a test file cannot be read");
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}

void MakeFolder(const std::wstring& path) {
  if (!CreateDirectoryW(path.c_str(), nullptr))
    throw std::runtime_error("a test folder cannot be made");
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

std::vector<std::wstring> TreeListing(const std::wstring& root) {
  std::vector<std::wstring> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::wstring text = e.path().lexically_relative(root).wstring();
    if (e.is_directory()) text += L'\\';
    entries.push_back(text);
  }
  // The added backslash takes part in the order: "a.txt" sorts before "a\".
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  win::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
  // A missing folder gives an empty list, just like an empty one.
  if (!find) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.get(), &data));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillspan::test
