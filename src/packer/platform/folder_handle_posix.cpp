#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "packer/platform/folder_handle.h"

namespace quillspan::packer {
namespace {

std::error_code Errno() { return {errno, std::generic_category()}; }
std::error_code Ok() { return {}; }

// The names passed here are one level each, without a NUL: std::string gives the C string.
std::string C(std::string_view name) { return std::string(name); }

EntryKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace

bool IsAlreadyThere(const std::error_code& error) {
  return error == std::errc::file_exists || error == std::errc::directory_not_empty;
}

struct FolderHandle::State {
  int fd = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  ~State() {
    if (fd >= 0) close(fd);
  }
};

struct NewFile::State {
  int fd = -1;
  ~State() {
    if (fd >= 0) close(fd);
  }
};

FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&&) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&&) noexcept = default;
FolderHandle::operator bool() const { return state_ && state_->fd >= 0; }
void FolderHandle::Close() { state_.reset(); }
bool FolderHandle::StillHolds(std::string_view name, const FolderHandle& level) const {
  const EntryLook look = Look(name);
  return look.kind == EntryKind::Folder && look.device == level.state_->device &&
         look.inode == level.state_->inode;
}

// What is open can be removed here.
void FolderHandle::CloseForUndo() const {}
std::uint64_t FolderHandle::Device() const { return state_ ? state_->device : 0; }

// Takes an open folder's descriptor, with the identity that StillInPlace compares.
std::error_code FolderHandle::Adopt(int fd) {
  auto state = std::make_unique<State>();
  state->fd = fd;
  struct stat st;
  if (fstat(fd, &st) != 0) return Errno();
  state->device = st.st_dev;
  state->inode = st.st_ino;
  state_ = std::move(state);
  return Ok();
}

std::error_code FolderHandle::OpenPath(const std::filesystem::path& path, FolderHandle& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  return out.Adopt(fd);
}

EntryLook FolderHandle::Look(std::string_view name) const {
  struct stat st;
  EntryLook look;
  if (fstatat(state_->fd, C(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) look.error = Errno();
    return look;
  }
  look.kind = KindOf(st.st_mode);
  look.device = st.st_dev;
  look.inode = st.st_ino;
  return look;
}

std::error_code FolderHandle::OpenChild(std::string_view name, FolderHandle& out, EntryKind& found,
                                        bool) const {
  const std::string c = C(name);
  const int fd = openat(state_->fd, c.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const std::error_code error = Errno();
    // ELOOP or ENOTDIR for a link, depending on the kernel: look to say which.
    const EntryLook look = Look(name);
    found = look.kind;
    return error;
  }
  const std::error_code error = out.Adopt(fd);
  if (!error) found = EntryKind::Folder;
  return error;
}

std::error_code FolderHandle::MakeFolder(std::string_view name) const {
  return mkdirat(state_->fd, C(name).c_str(), 0777) == 0 ? Ok() : Errno();
}

std::error_code FolderHandle::MakeFile(std::string_view name, NewFile& out) const {
  // O_EXCL fails on any entry at the name, a dangling link included.
  const int fd = openat(state_->fd, C(name).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Errno();
  if (!out.state_) out.state_ = std::make_unique<NewFile::State>();
  if (out.state_->fd >= 0) close(out.state_->fd);
  out.state_->fd = fd;
  return Ok();
}

std::error_code FolderHandle::RemoveFile(std::string_view name) const {
  return unlinkat(state_->fd, C(name).c_str(), 0) == 0 ? Ok() : Errno();
}

std::error_code FolderHandle::RemoveEmptyFolder(std::string_view name) const {
  return unlinkat(state_->fd, C(name).c_str(), AT_REMOVEDIR) == 0 ? Ok() : Errno();
}

void FolderHandle::RemoveTree(std::string_view name) const {
  if (!RemoveFile(name)) return;  // a file or a link
  FolderHandle inside;
  EntryKind found;
  if (OpenChild(name, inside, found)) return;
  for (const std::string& child : inside.NamesStartingWith("")) inside.RemoveTree(child);
  inside.Close();
  RemoveEmptyFolder(name);
}

std::vector<std::string> FolderHandle::NamesStartingWith(std::string_view prefix) const {
  std::vector<std::string> names;
  const int fd = openat(state_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n == "." || n == "..") continue;
    if (n.substr(0, prefix.size()) == prefix) names.emplace_back(n);
  }
  closedir(dir);
  return names;
}

bool FolderHandle::TryLock(std::string_view name, bool create, NewFile& out) const {
  const int fd = openat(state_->fd, C(name).c_str(),
                        O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return false;
  // flock's lock belongs to the open file: the kernel lets it go when the process ends,
  // however it ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  if (!out.state_) out.state_ = std::make_unique<NewFile::State>();
  if (out.state_->fd >= 0) close(out.state_->fd);
  out.state_->fd = fd;
  return true;
}

std::error_code MoveEntry(const FolderHandle& from, std::string_view fromName,
                          const FolderHandle& to, std::string_view toName, bool replace) {
  const std::string a = C(fromName), b = C(toName);
  if (!replace) {
    if (renameat2(from.state_->fd, a.c_str(), to.state_->fd, b.c_str(), RENAME_NOREPLACE) == 0)
      return Ok();
    if (errno != EINVAL && errno != ENOSYS) return Errno();
    // A file system without RENAME_NOREPLACE: look, then move. The window between is
    // another program's to race, and the worst it gets is its own file replaced.
    struct stat st;
    if (fstatat(to.state_->fd, b.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return std::make_error_code(std::errc::file_exists);
  }
  return renameat(from.state_->fd, a.c_str(), to.state_->fd, b.c_str()) == 0 ? Ok() : Errno();
}

std::error_code LinkFile(const FolderHandle& from, std::string_view fromName,
                         const FolderHandle& to, std::string_view toName) {
  return linkat(from.state_->fd, C(fromName).c_str(), to.state_->fd, C(toName).c_str(), 0) == 0
             ? Ok()
             : Errno();
}

NewFile::NewFile() = default;
NewFile::~NewFile() = default;
NewFile::NewFile(NewFile&&) noexcept = default;
NewFile& NewFile::operator=(NewFile&&) noexcept = default;
NewFile::operator bool() const { return state_ && state_->fd >= 0; }

std::error_code NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(state_->fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Errno();
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Ok();
}

std::error_code NewFile::SetModified(std::int64_t unixSeconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[1].tv_nsec = 0;
  return futimens(state_->fd, times) == 0 ? Ok() : Errno();
}

void NewFile::CloseForUndo() const {}

std::error_code NewFile::Close() {
  if (!*this) return Ok();
  const int fd = std::exchange(state_->fd, -1);
  return close(fd) == 0 ? Ok() : Errno();
}

}  // namespace quillspan::packer
