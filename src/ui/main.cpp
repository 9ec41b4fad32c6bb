// The stub: a package carried behind this program's own image.
#include <windows.h>

#include "extract/package_file.h"
#include "package/package_header.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  quillspan::PackageHeader header;
  header.ExePath.assign(path, n);
  try {
    quillspan::PackageFile file(header.ExePath);
    quillspan::ParsePackageHeader(file, header);
  } catch (...) {
    return 1;
  }
  return 0;
}
