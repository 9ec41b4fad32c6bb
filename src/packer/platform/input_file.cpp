/*
 * Opens a regular file and takes its identity from the handle just opened, not from the path, so
 * the identity and the bytes read later belong to the same file even if the path is replaced
 * meanwhile. Open refuses what is not a regular file, then passes the platform's Handle and the
 * identity to the private constructor. Read advances the system's own file position, so successive
 * calls return successive parts. Handle, Open and Read differ by platform; the constructor,
 * destructor and moves are shared.
 */
#include "packer/platform/input_file.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillspan::packer {

#ifdef _WIN32

struct InputFile::Handle {
  win::UniqueFile file;
};

std::optional<InputFile> InputFile::Open(const std::filesystem::path& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link (or junction) itself, which is then refused
  // by its attributes; FILE_FLAG_BACKUP_SEMANTICS is not given, so a folder does not open.
  win::UniqueFile file(CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  FileIdentity identity;
  identity.volume = info.dwVolumeSerialNumber;
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 2
  // give 0x100000002.
  identity.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size =
      static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return InputFile(std::make_unique<Handle>(Handle{std::move(file)}), identity);
}

std::optional<std::size_t> InputFile::Read(char* buffer, std::size_t count) {
  DWORD got = 0;
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB; a larger request comes back
  // short, and the caller reads on until 0.
  const auto asked = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
  if (!ReadFile(handle_->file.get(), buffer, asked, &got, nullptr)) return std::nullopt;
  return got;
}

#else

struct InputFile::Handle {
  explicit Handle(int fd) : fd(fd) {}
  ~Handle() { close(fd); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  int fd;
};

std::optional<InputFile> InputFile::Open(const std::filesystem::path& path) {
  // O_NONBLOCK: a pipe put in the file's place must not hold the open up.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Owned from here on, so the early return below closes the descriptor too.
  auto handle = std::make_unique<Handle>(fd);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileIdentity identity;
  identity.volume = static_cast<std::uint64_t>(st.st_dev);
  identity.file = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::int64_t>(st.st_size);
  return InputFile(std::move(handle), identity);
}

std::optional<std::size_t> InputFile::Read(char* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = read(handle_->fd, buffer, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    // EINTR means a signal came before any byte was read, so the same read is simply repeated.
    if (errno != EINTR) return std::nullopt;
  }
}

#endif

InputFile::InputFile(std::unique_ptr<Handle> handle, FileIdentity identity)
    : handle_(std::move(handle)), identity_(identity) {}
// Defined here, where Handle is complete: unique_ptr needs the full type to delete it.
InputFile::~InputFile() = default;
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;

}  // namespace quillspan::packer
