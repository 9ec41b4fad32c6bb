#include "win/shell_library.h"

namespace quillspan::win {
namespace {

HMODULE LoadSystemLibrary(const wchar_t* name) {
  // Without KB2533623, Windows 7 refuses the flag; its search is restricted by then anyway
  // (RestrictLibrarySearch), and both are known system libraries.
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? module : LoadLibraryW(name);
}

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
  if (module)
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

ShellFunctions LoadShellFunctions() {
  ShellFunctions f;
  const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
  Find(shell, "SHGetFileInfoW", f.GetFileInfo);
  Find(shell, "SHGetSpecialFolderLocation", f.GetSpecialFolderLocation);
  Find(shell, "ILFree", f.FreeIdList);
  Find(shell, "ShellExecuteExW", f.ExecuteEx);
  Find(shell, "SHGetImageList", f.GetImageList);
  const HMODULE com = LoadSystemLibrary(L"ole32.dll");
  Find(com, "CoInitializeEx", f.InitializeCom);
  Find(com, "CoUninitialize", f.UninitializeCom);
  return f;
}

}  // namespace

const ShellFunctions& Shell() {
  static const ShellFunctions functions = LoadShellFunctions();
  return functions;
}

}  // namespace quillspan::win
