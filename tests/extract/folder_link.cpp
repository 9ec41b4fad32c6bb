/*
 * Puts a folder link at a path and takes it away again. The constructor first tries a junction
 * through a reparse point request; when that fails and the process runs under Wine, it has ln make
 * a symbolic link. The unix_ flag records which way was taken, so the destructor knows whether to
 * run rm or remove a junction. The constructor reports no failure itself, so callers ask Made.
 */
#include "folder_link.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "win/handle.h"

namespace quillspan::test {
namespace {

// The mount point form of a reparse buffer (ntifs.h is not part of MinGW's headers).
struct MountPointReparseBuffer {
  DWORD ReparseTag;
  WORD ReparseDataLength;
  WORD Reserved;
  WORD SubstituteNameOffset;
  WORD SubstituteNameLength;
  WORD PrintNameOffset;
  WORD PrintNameLength;
  // Both names lie here, one after the other, each with its terminator. Their offsets and lengths
  // above are in bytes, counted from this field.
  WCHAR PathBuffer[1];
};

// Makes an empty folder, then turns it into a junction. On failure the folder is removed again,
// which leaves the path free for ln.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const std::wstring substitute = L"\\??\\" + target;
  const std::size_t names = (substitute.size() + 1 + target.size() + 1) * sizeof(WCHAR);
  // The vector starts zeroed, which sets Reserved and SubstituteNameOffset to 0. For the target
  // C:\t the names take (8 + 1 + 4 + 1) * 2 = 28 bytes, the buffer 44, ReparseDataLength is 36 and
  // PrintNameOffset 18.
  std::vector<char> buffer(offsetof(MountPointReparseBuffer, PathBuffer) + names);
  auto* reparse = reinterpret_cast<MountPointReparseBuffer*>(buffer.data());
  reparse->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
  reparse->ReparseDataLength =
      static_cast<WORD>(buffer.size() - offsetof(MountPointReparseBuffer, SubstituteNameOffset));
  reparse->SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  reparse->PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  reparse->PrintNameLength = static_cast<WORD>(target.size() * sizeof(WCHAR));
  std::memcpy(reparse->PathBuffer, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
  std::memcpy(reparse->PathBuffer + substitute.size() + 1, target.c_str(),
              (target.size() + 1) * sizeof(WCHAR));
  // Opening a folder needs the backup flag; the other flag opens the folder itself rather than
  // following a link.
  win::UniqueFile folder(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
  DWORD returned = 0;
  if (folder &&
      DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr)) {
    return true;
  }
  // The handle shares nothing, so it must be closed before the folder can be removed.
  folder.reset();
  RemoveDirectoryW(link.c_str());
  return false;
}

// Wine's own export: the Unix path of a Windows path (absent on Windows).
std::wstring UnixPath(const std::wstring& path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* text = convert(path.c_str());
  if (!text) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  // The count n includes the terminator, which the string does not.
  std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  HeapFree(GetProcessHeap(), 0, text);
  return wide;
}

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Runs a Unix tool from under Wine and waits, by polling, until done() holds: Wine does
// not let a Windows process wait for a Unix one.
bool RunUnix(const wchar_t* program, std::wstring commandLine, bool (*done)(const std::wstring&),
             const std::wstring& path) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Up to 250 looks 20 ms apart, so about five seconds before giving up.
  for (int i = 0; i < 250; ++i) {
    if (done(path)) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace

FolderLink::FolderLink(const std::wstring& link, const std::wstring& target) : link_(link) {
  if (MakeJunction(link, target)) return;
  const std::wstring unixLink = UnixPath(link), unixTarget = UnixPath(target);
  if (unixLink.empty() || unixTarget.empty()) return;
  // Set before ln runs, so the destructor also clears up a link that appears late.
  unix_ = true;
  RunUnix(L"Z:\\bin\\ln", L"ln -s \"" + unixTarget + L"\" \"" + unixLink + L"\"", IsReparsePoint,
          link);
}

FolderLink::~FolderLink() {
  if (unix_) {
    RunUnix(
        L"Z:\\bin\\rm", L"rm \"" + UnixPath(link_) + L"\"",
        [](const std::wstring& path) {
          return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        },
        link_);
  } else if (IsReparsePoint(link_)) {
    RemoveDirectoryW(link_.c_str());  // a junction goes like an empty folder
  }
}

bool FolderLink::Made() const { return IsReparsePoint(link_); }

}  // namespace quillspan::test
