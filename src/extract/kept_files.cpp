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

// The name a kept file waits under: its own with ".quillspan-original" behind it, beside
// it in a listing, and saying what it is to whoever finds it after a run that was killed
// ("original" in both languages). Later attempts count on from 2; a name with no room left
// for it takes a short name of ours.
std::wstring KeptName(const std::wstring& target, unsigned attempt) {
  constexpr std::size_t kLongestName = 255, kLongestSuffix = 24;
  if (target.size() - (target.rfind(L'\\') + 1) + kLongestSuffix > kLongestName) {
    return NameBeside(target, attempt, L".old");
  }
  std::wstring kept = target + L".quillspan-original";
  if (attempt > 0) {
    wchar_t digits[12];
    wchar_t* first = digits + 12;
    for (unsigned n = attempt + 1; n > 0; n /= 10) *--first = static_cast<wchar_t>(L'0' + n % 10);
    kept.append(L"-").append(first, digits + 12);
  }
  return kept;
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
    std::wstring kept = KeptName(target, attempt);
    if (win::RenameEntry(target, kept)) {
      // Not hidden: should the run never end (killed, a crash, a shutdown), the user must
      // find their file. Its own attributes, less read-only, which the caller has cleared.
      win::SetFileAttributesTo(kept, attributes);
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
