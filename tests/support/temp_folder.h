#pragma once
// A fresh folder under the temporary folder, removed with everything in it at the end.
#include <windows.h>

#include <string>
#include <string_view>

namespace quillspan::testing {

class TempFolder {
 public:
  explicit TempFolder(std::wstring_view prefix = L"qs");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Without a trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
};

void RemoveTree(const std::wstring& path);
bool PathExists(const std::wstring& path);
void WriteTextFile(const std::wstring& path, std::string_view bytes);
std::string ReadFileBytes(const std::wstring& path);
// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace quillspan::testing
