#include "extract/link_guard.h"

#include <windows.h>

#include "win/file_system.h"

namespace quillspan {

bool IsLink(const std::wstring& path) {
  // GetFileAttributesW describes a link itself, not what it points to.
  const auto attributes = win::FileAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool GoesThroughLink(const std::wstring& path, std::size_t rootLength) {
  // Windows takes '/' as a separator too, and a catalogue text may hold one.
  for (std::size_t i = rootLength; i <= path.size(); ++i) {
    const bool levelEnds = i == path.size() || path[i] == L'\\' || path[i] == L'/';
    if (!levelEnds || i == rootLength || path[i - 1] == L'\\' || path[i - 1] == L'/') continue;
    if (IsLink(path.substr(0, i))) return true;
  }
  return false;
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Open for listing (which takes part in sharing) but letting others read and write: the
// folder stays usable, and only its deletion or renaming is refused while we hold it.
win::UniqueFile OpenLevel(const std::wstring& path) {
  return win::UniqueFile(CreateFileW(win::ExtendedLengthPath(path).c_str(), FILE_LIST_DIRECTORY,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
}

}  // namespace

FolderLinkGuard::FolderLinkGuard(std::size_t rootLength) : rootLength_(rootLength) {}

void FolderLinkGuard::Release() { held_.clear(); }

bool FolderLinkGuard::HoldFolder(const std::wstring& folder) {
  // Levels of the previous folder that are not on this one's way are let go.
  std::size_t kept = 0;
  while (kept < held_.size() && folder.starts_with(held_[kept].path)) ++kept;
  held_.resize(kept);
  std::size_t levelStart = kept ? held_.back().path.size() : rootLength_;
  for (std::size_t i = levelStart; i < folder.size(); ++i) {
    if (!IsSeparator(folder[i])) continue;
    if (i > levelStart) {  // an empty level, as in "a\\b", has nothing to look at
      const std::wstring level = folder.substr(0, i);
      // The look comes first and the hold right after: what was plain is then kept so.
      if (IsLink(level)) return false;
      win::UniqueFile handle = OpenLevel(level);
      if (!handle) return false;
      held_.push_back({folder.substr(0, i + 1), std::move(handle)});
    }
    levelStart = i + 1;
  }
  return true;
}

bool FolderLinkGuard::FolderGoesThroughLink(const std::wstring& target) {
  std::size_t nameAt = target.size();
  while (nameAt > rootLength_ && !IsSeparator(target[nameAt - 1])) --nameAt;
  const std::wstring folder = target.substr(0, nameAt);
  if (folder.size() <= rootLength_ || (!held_.empty() && held_.back().path == folder)) {
    return false;
  }
  if (HoldFolder(folder)) return false;
  // Not held: looked at level by level, as every time until it can be.
  held_.clear();
  return quillspan::GoesThroughLink(folder, rootLength_);
}

}  // namespace quillspan
