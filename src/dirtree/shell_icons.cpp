/*
 * Picks the system image list for the tree and answers icon indexes into it. LoadSystemImages
 * returns the list along with the drives folder's index, which stays valid in whichever size is
 * picked. ShellIcons then answers per node, going through IconIndex and remembering answers for
 * drives, the two folder states and extensions. For files the caller tries ForFileType first and
 * falls back to ForFileAt, which remembers nothing, when it gets -1.
 */
#include "dirtree/shell_icons.h"

#include <cstdlib>
#include <memory>

#include "dirtree/drives.h"
#include "win/handle.h"
#include "win/shell_library.h"

namespace quillspan::dirtree {
namespace {

struct PidlFree {
  void operator()(ITEMIDLIST* pidl) const { win::Shell().FreeIdList(pidl); }
};
using UniquePidl = std::unique_ptr<ITEMIDLIST, PidlFree>;

// Only the index is asked for: no icon handle is made, so there is nothing to free.
int IconIndex(const std::wstring& path, DWORD attributes, UINT flags) {
  // Failure answers 0, which the callers that cache store like a real index: a failed drive
  // look-up is not retried until the drive is forgotten.
  SHFILEINFOW info{};
  const auto getFileInfo = win::Shell().GetFileInfo;
  if (!getFileInfo || !getFileInfo(path.c_str(), attributes, &info, sizeof info,
                                   flags | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
    return 0;
  return info.iIcon;
}

// The key's default value; empty when the key is missing or the text does not fit the buffer.
std::wstring ClassesValue(const std::wstring& key) {
  wchar_t value[MAX_PATH];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr,
                   value, &size) != ERROR_SUCCESS)
    return {};
  return value;
}

bool ClassesKeyExists(const std::wstring& key) {
  HKEY handle;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  const win::UniqueHandle<win::HandleTraits<HKEY, ::RegCloseKey>> owner(handle);
  return true;
}

}  // namespace

// Unusable widths are passed over, and an unusable first entry gives way to any usable one. With
// widths 16, 32, 48 and 24 wanted, 16 and 32 are both 8 away, so 32 wins.
std::size_t ClosestIconSize(const int* widths, std::size_t count, int wanted) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (widths[i] <= 0) continue;
    const int distance = std::abs(widths[i] - wanted),
              bestDistance = std::abs(widths[best] - wanted);
    if (widths[best] <= 0 || distance < bestDistance ||
        (distance == bestDistance && widths[i] > widths[best]))
      best = i;
  }
  return best;
}

SystemImages LoadSystemImages(int iconSize) {
  SystemImages images;
  const win::ShellFunctions& shell = win::Shell();
  if (!shell.GetSpecialFolderLocation || !shell.GetFileInfo || !shell.FreeIdList) return images;
  ITEMIDLIST* drives = nullptr;
  if (FAILED(shell.GetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) || !drives)
    return images;
  const UniquePidl owner(drives);
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the result is the system image list itself.
  const DWORD_PTR list =
      shell.GetFileInfo(reinterpret_cast<const wchar_t*>(drives), 0, &info, sizeof info,
                        SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (!list) return images;
  images.List = reinterpret_cast<HIMAGELIST>(list);
  images.ComputerImage = info.iIcon;
  int width = 0, height = 0;
  // From here on every failure still leaves the small list in place, so the tree has icons, only
  // not of the best size.
  if (!shell.GetImageList || !ImageList_GetIconSize(images.List, &width, &height) ||
      width == iconSize)
    return images;
  // The shell's large and extra-large lists; an IImageList of the shell is its HIMAGELIST.
  static constexpr GUID kImageListInterface = {
      0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
  HIMAGELIST lists[3] = {images.List, nullptr, nullptr};
  int widths[3] = {width, 0, 0};
  for (int kind = 1; kind < 3; ++kind) {
    void* other = nullptr;
    if (FAILED(shell.GetImageList(kind == 1 ? SHIL_LARGE : SHIL_EXTRALARGE, kImageListInterface,
                                  &other)) ||
        !other || !ImageList_GetIconSize(static_cast<HIMAGELIST>(other), &width, &height))
      continue;
    // A list that failed keeps width 0, which ClosestIconSize never prefers to the small list.
    lists[kind] = static_cast<HIMAGELIST>(other);
    widths[kind] = width;
  }
  images.List = lists[ClosestIconSize(widths, 3, iconSize)];
  return images;
}

int* ShellIcons::DriveSlot(wchar_t letter) {
  // A character below 'a' wraps to a huge unsigned value, so the one comparison rejects both sides
  // of the range.
  const unsigned slot = static_cast<unsigned>(towlower(letter) - L'a');
  return slot < 26 ? &driveIcons_[slot] : nullptr;
}

int ShellIcons::ForDrive(wchar_t letter) {
  int* slot = DriveSlot(letter);
  if (!slot) return IconIndex(DriveRoot(letter), 0, 0);
  if (*slot < 0) *slot = IconIndex(DriveRoot(letter), 0, 0);
  return *slot;
}

void ShellIcons::ForgetDrive(wchar_t letter) {
  if (int* slot = DriveSlot(letter)) *slot = -1;
}

int ShellIcons::ForFolder(bool open) {
  int& index = folderIcons_[open ? 1 : 0];
  if (index < 0)
    index = IconIndex(L"folder", FILE_ATTRIBUTE_DIRECTORY,
                      SHGFI_USEFILEATTRIBUTES | (open ? SHGFI_OPENICON : 0));
  return index;
}

// Only the text from the last dot counts: "a.tar.GZ" is looked up as ".gz", and all names without
// a dot share the empty extension.
int ShellIcons::ForFileType(std::wstring_view name) {
  const size_t dot = name.rfind(L'.');
  std::wstring extension(dot == std::wstring_view::npos ? std::wstring_view{} : name.substr(dot));
  CharLowerBuffW(extension.data(), static_cast<DWORD>(extension.size()));
  auto known = std::find_if(types_.begin(), types_.end(),
                            [&](const auto& type) { return type.first == extension; });
  if (known == types_.end()) {
    types_.emplace_back(extension, LookUpType(extension));
    // Adding may move the vector's storage, so the iterator is taken again.
    known = types_.end() - 1;
  }
  return known->second.ownIcons ? -1 : known->second.index;
}

int ShellIcons::ForFileAt(const std::wstring& path) const { return IconIndex(path, 0, 0); }

ShellIcons::TypeIcon ShellIcons::LookUpType(const std::wstring& extension) const {
  // A program's icon is its own; Wine registers no class for .exe to say so.
  bool own = extension == L".exe";
  // An empty extension must not reach the registry, where an empty key name would mean the classes
  // root itself.
  if (const std::wstring type = extension.empty() ? L"" : ClassesValue(extension);
      !own && !type.empty()) {
    // "%1" as the type's icon, or an icon handler, means each file brings its icon.
    own = ClassesValue(type + L"\\DefaultIcon").starts_with(L"%1") ||
          ClassesKeyExists(type + L"\\shellex\\IconHandler");
  }
  if (own) return {true, 0};
  // The name is made up, such as "file.txt"; SHGFI_USEFILEATTRIBUTES keeps the shell from looking
  // for such a file.
  return {false, IconIndex(L"file" + extension, FILE_ATTRIBUTE_NORMAL, SHGFI_USEFILEATTRIBUTES)};
}

}  // namespace quillspan::dirtree
