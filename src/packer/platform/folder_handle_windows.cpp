#include <windows.h>

#include <string>
#include <utility>

#include "packer/platform/folder_handle.h"
#include "packer/platform/utf8_path.h"
#include "win/handle.h"

// Win32 has no calls relative to a folder handle. Each level is held open without
// FILE_SHARE_DELETE instead: while it is, nobody can rename or remove it, so its path goes on
// naming the folder that was checked.
namespace quillspan::packer {
namespace {

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code Ok() { return {}; }

}  // namespace

bool IsAlreadyThere(const std::error_code& error) {
  return error.category() == std::system_category() &&
         (error.value() == ERROR_ALREADY_EXISTS || error.value() == ERROR_FILE_EXISTS);
}

struct FolderHandle::State {
  win::UniqueFile handle;
  std::filesystem::path path;
  std::filesystem::path Child(std::string_view name) const { return path / PathFromUtf8(name); }
};

struct NewFile::State {
  win::UniqueFile handle;
};

FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;
FolderHandle::operator bool() const { return state_ && state_->handle; }
void FolderHandle::Close() { state_.reset(); }
void FolderHandle::CloseForUndo() const {
  if (*this) CloseHandle(state_->handle.get());
}
std::uint64_t FolderHandle::Device() const { return 0; }
bool FolderHandle::StillHolds(std::string_view, const FolderHandle&) const { return true; }

namespace {

// shareDelete false: nobody may rename or delete the folder while the handle lives.
win::UniqueFile OpenFolder(const std::filesystem::path& path, bool followLink, bool shareDelete) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (shareDelete ? FILE_SHARE_DELETE : 0);
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return win::UniqueFile(
      ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING, flags, nullptr));
}

EntryKind KindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  return EntryKind::File;
}

}  // namespace

std::error_code FolderHandle::OpenPath(const std::filesystem::path& path, FolderHandle& out) {
  auto state = std::make_unique<State>();
  state->handle = OpenFolder(path, /*followLink=*/true, /*shareDelete=*/false);
  if (!state->handle) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(state->handle.get(), &info)) return LastError();
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return {ERROR_DIRECTORY, std::system_category()};
  state->path = path;
  out.state_ = std::move(state);
  return Ok();
}

EntryLook FolderHandle::Look(std::string_view name) const {
  EntryLook look;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(state_->Child(name).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      look.error = {static_cast<int>(error), std::system_category()};
    return look;
  }
  look.kind = KindOfAttributes(data.dwFileAttributes);
  return look;
}

std::error_code FolderHandle::OpenChild(std::string_view name, FolderHandle& out,
                                        EntryKind& found, bool holdAgainstRename) const {
  auto state = std::make_unique<State>();
  state->path = state_->Child(name);
  state->handle = OpenFolder(state->path, /*followLink=*/false, !holdAgainstRename);
  if (!state->handle) {
    const std::error_code error = LastError();
    found = Look(name).kind;
    return error;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(state->handle.get(), &info)) return LastError();
  found = KindOfAttributes(info.dwFileAttributes);
  if (found != EntryKind::Folder) return {ERROR_DIRECTORY, std::system_category()};
  out.state_ = std::move(state);
  return Ok();
}

std::error_code FolderHandle::MakeFolder(std::string_view name) const {
  return CreateDirectoryW(state_->Child(name).c_str(), nullptr) ? Ok() : LastError();
}

std::error_code FolderHandle::MakeFile(std::string_view name, NewFile& out) const {
  // CREATE_NEW never opens what is there, a link included.
  win::UniqueFile file(::CreateFileW(state_->Child(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return LastError();
  if (!out.state_) out.state_ = std::make_unique<NewFile::State>();
  out.state_->handle = std::move(file);
  return Ok();
}

std::error_code FolderHandle::RemoveFile(std::string_view name) const {
  const std::filesystem::path path = state_->Child(name);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path.c_str()) ? Ok() : LastError();
}

std::error_code FolderHandle::RemoveEmptyFolder(std::string_view name) const {
  return RemoveDirectoryW(state_->Child(name).c_str()) ? Ok() : LastError();
}

void FolderHandle::RemoveTree(std::string_view name) const {
  const DWORD attributes = GetFileAttributesW(state_->Child(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // A junction or a link to a folder is removed as the link it is, never entered.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      RemoveEmptyFolder(name);
    else
      RemoveFile(name);
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    RemoveFile(name);
    return;
  }
  FolderHandle inside;
  EntryKind found;
  if (OpenChild(name, inside, found, /*holdAgainstRename=*/false)) return;
  for (const std::string& child : inside.NamesStartingWith("")) inside.RemoveTree(child);
  inside.Close();
  RemoveEmptyFolder(name);
}

std::vector<std::string> FolderHandle::NamesStartingWith(std::string_view prefix) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  const std::filesystem::path pattern = state_->path / (PathFromUtf8(prefix).native() + L"*");
  win::UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
  if (!find) return names;
  do {
    const std::wstring n = data.cFileName;
    if (n == L"." || n == L"..") continue;
    names.push_back(Utf8FromPath(std::filesystem::path(n)));
  } while (FindNextFileW(find.get(), &data));
  return names;
}

bool FolderHandle::TryLock(std::string_view name, bool create, NewFile& out) const {
  // Opened without sharing: a second opener fails until this handle is closed, which
  // Windows does when the process ends, however it ends.
  win::UniqueFile file(::CreateFileW(state_->Child(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                   nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return false;
  if (!out.state_) out.state_ = std::make_unique<NewFile::State>();
  out.state_->handle = std::move(file);
  return true;
}

std::error_code MoveEntry(const FolderHandle& from, std::string_view fromName,
                          const FolderHandle& to, std::string_view toName, bool replace) {
  return MoveFileExW(from.state_->Child(fromName).c_str(), to.state_->Child(toName).c_str(),
                     replace ? MOVEFILE_REPLACE_EXISTING : 0)
             ? Ok()
             : LastError();
}

std::error_code LinkFile(const FolderHandle& from, std::string_view fromName,
                         const FolderHandle& to, std::string_view toName) {
  return CreateHardLinkW(to.state_->Child(toName).c_str(), from.state_->Child(fromName).c_str(),
                         nullptr)
             ? Ok()
             : LastError();
}

NewFile::NewFile() = default;
NewFile::~NewFile() = default;
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::operator bool() const { return state_ && state_->handle; }

std::error_code NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(state_->handle.get(), bytes.data(), piece, &written, nullptr))
      return LastError();
    if (written == 0) return {ERROR_DISK_FULL, std::system_category()};
    bytes.remove_prefix(written);
  }
  return Ok();
}

std::error_code NewFile::SetModified(std::int64_t unixSeconds) {
  // FILETIME counts 100 ns from 1601.
  const auto ticks = static_cast<std::uint64_t>(unixSeconds * 10000000 + 116444736000000000);
  FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return SetFileTime(state_->handle.get(), nullptr, nullptr, &written) ? Ok() : LastError();
}

void NewFile::CloseForUndo() const {
  if (*this) CloseHandle(state_->handle.get());
}

std::error_code NewFile::Close() {
  if (!*this) return Ok();
  return CloseHandle(state_->handle.release()) ? Ok() : LastError();
}

}  // namespace quillspan::packer
