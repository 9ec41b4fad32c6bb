#include "extract/kept_files.h"

#include <windows.h>

#include "extract/names_beside.h"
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

std::optional<std::size_t> RunWrites::PlaceWrittenAs(const win::FileIdentity& identity) const {
  if (!identity.Known()) return std::nullopt;
  for (const WrittenFile& file : identities_) {
    if (file.identity == identity) return file.place;
  }
  return std::nullopt;
}

void RunWrites::FileGone(std::size_t place) {
  if (place < files_.size()) files_[place] = 0;
  std::erase_if(identities_, [place](const WrittenFile& file) { return file.place == place; });
}

std::optional<std::wstring> SetAside(const std::wstring& target, std::uint32_t attributes) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring kept = NameBeside(target, attempt, L".old");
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
