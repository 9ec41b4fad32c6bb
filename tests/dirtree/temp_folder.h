#pragma once
// A folder of its own for one test, in the Wine temp folder, removed with everything in
// it when the test ends.
#include <windows.h>

#include <string>

namespace quillspan::dirtree::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path with a trailing backslash, as the system spells it ("C:\...").
  const std::wstring& Path() const { return path_; }
  // The same path as the tree spells it: lower-case drive letter.
  std::wstring TreePath(const std::wstring& relative = {}) const;

  // relative uses backslashes; parents must exist. Return the full path.
  std::wstring MakeFolder(const std::wstring& relative, DWORD attributes = 0);
  std::wstring MakeFile(const std::wstring& relative, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
  void Remove(const std::wstring& relative);

 private:
  std::wstring path_;
};

// Removes a file or a folder with all it holds; attributes are cleared first.
void RemoveTree(const std::wstring& path);

}  // namespace quillspan::dirtree::test
