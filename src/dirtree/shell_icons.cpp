#include "dirtree/shell_icons.h"

#include <shlobj.h>
#include <shellapi.h>

#include <memory>

namespace quillspan::dirtree {
namespace {

struct PidlFree {
  void operator()(ITEMIDLIST* pidl) const { ILFree(pidl); }
};
using UniquePidl = std::unique_ptr<ITEMIDLIST, PidlFree>;

}  // namespace

SystemImages LoadSystemImages() {
  SystemImages images;
  ITEMIDLIST* drives = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) || !drives) return images;
  const UniquePidl owner(drives);
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the result is the system image list itself.
  const DWORD_PTR list = SHGetFileInfoW(reinterpret_cast<const wchar_t*>(drives), 0, &info,
                                        sizeof info,
                                        SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (!list) return images;
  images.List = reinterpret_cast<HIMAGELIST>(list);
  images.ComputerImage = info.iIcon;
  return images;
}

int SystemIconIndex(const std::wstring& path, bool open) {
  SHFILEINFOW info{};
  // Only the index is asked for: no icon handle is made, so there is nothing to free.
  UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  if (open) flags |= SHGFI_OPENICON;
  if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, flags)) return 0;
  return info.iIcon;
}

}  // namespace quillspan::dirtree
