#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it
// (read-only, hidden and system entries included) when the test ends.
#include <windows.h>

#include <string>
#include <vector>

namespace quillspan::test {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Without a trailing backslash.
  const std::wstring& Path() const { return path_; }
  // Path() + "\" + relative.
  std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

 private:
  std::wstring path_;
};

void RemoveTree(const std::wstring& path);
// Creates (or replaces) a file with these bytes; throws on failure.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
void MakeFolder(const std::wstring& path);
bool Exists(const std::wstring& path);
DWORD Attributes(const std::wstring& path);
// Every entry below root, relative to it, sorted; folders end in '\\'.
std::vector<std::wstring> TreeListing(const std::wstring& root);
// The names directly in a folder, sorted; a link in it is listed, not followed.
std::vector<std::wstring> FolderNames(const std::wstring& folder);

}  // namespace quillspan::test
