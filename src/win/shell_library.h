#pragma once
// The few functions of the shell and of COM the program uses, looked up the first time
// they are needed instead of imported. Under Wine, loading shell32 and ole32 with the
// program (and the libraries they pull in) takes about 100 ms before its first window can
// show; nothing needs them before the folder tree asks for its icons.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

namespace quillspan::win {

struct ShellFunctions {
  decltype(&::SHGetFileInfoW) GetFileInfo = nullptr;
  decltype(&::SHGetSpecialFolderLocation) GetSpecialFolderLocation = nullptr;
  decltype(&::ILFree) FreeIdList = nullptr;
  decltype(&::ShellExecuteExW) ExecuteEx = nullptr;
  decltype(&::SHGetImageList) GetImageList = nullptr;
  decltype(&::CoInitializeEx) InitializeCom = nullptr;
  decltype(&::CoUninitialize) UninitializeCom = nullptr;
};

// Loads the two libraries from the system folder on the first call and keeps them for the
// life of the process. A function that could not be found stays null.
const ShellFunctions& Shell();

}  // namespace quillspan::win
