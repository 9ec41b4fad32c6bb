#include "extract/kept_files.h"

#include <windows.h>

#include "win/file_system.h"

namespace quillspan {
namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
  // File names compare as the file system does: without regard to case.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool RunWrites::KeepAside(KeptFile kept) {
  for (const KeptFile& earlier : kept_) {
    if (SameName(earlier.target, kept.target)) return false;
  }
  kept_.push_back(std::move(kept));
  return true;
}

std::optional<std::wstring> SetAside(const std::wstring& target, std::uint32_t attributes) {
  const std::size_t nameAt = target.rfind(L'\\') + 1;
  const DWORD seed = GetCurrentProcessId() * 2246822519u ^ GetTickCount();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[] = L"~quillspan-00000000.old";
    for (DWORD n = seed + attempt * 2654435761u, i = 0; i < 8; ++i, n >>= 4) {
      name[18 - i] = L"0123456789abcdef"[n & 15];
    }
    std::wstring kept = target.substr(0, nameAt) + name;
    if (win::RenameEntry(target, kept)) {
      // Hidden while it waits: the user's folder shows what it will hold afterwards. Only a
      // look; the file is kept all the same when this fails.
      win::SetFileAttributesTo(kept, attributes | FILE_ATTRIBUTE_HIDDEN);
      return kept;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

bool PutBack(const KeptFile& kept) {
  if (!win::RenameEntry(kept.keptPath, kept.target)) return false;
  // The rename kept its bytes and times; its attributes are its own again.
  win::SetFileAttributesTo(kept.target, kept.attributes);
  return true;
}

void DiscardKeptFiles(RunWrites& writes) {
  for (const KeptFile& kept : writes.KeptFiles()) win::DeleteFileAt(kept.keptPath);
  writes.ForgetKeptFiles();
}

}  // namespace quillspan
