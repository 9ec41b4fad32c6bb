/*
 * Gathers written bytes in a buffer, passes them on to a newly created file next to the target,
 * and renames that file over the target on Commit. OpenFile hides the Win32 or POSIX calls behind
 * the same four operations. The order is any number of Write calls, then one Commit, and no
 * writing after it, because Commit gives up the open file. If Commit is not reached or throws, the
 * destructor deletes the temporary file.
 */
#include "temporary_output.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

#include <algorithm>
#include <system_error>
#include <utility>

#include "packer_error.h"
#include "text_format.h"
#include "translation.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

constexpr std::size_t kWriteSize = 1 << 20;

// For "app.exe", process 4711 and attempt 0 this gives "app.exe.tmp-4711-0". Staying in the
// target's folder lets the final rename work without copying, and the process number keeps packs
// running side by side apart.
std::filesystem::path TemporaryName(const std::filesystem::path& target, int attempt) {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(getpid());
#endif
  std::filesystem::path name = target;
  name += ".tmp-" + std::to_string(process) + "-" + std::to_string(attempt);
  return name;
}

// sentence: a translatable text with one "%s" for the path.
[[noreturn]] void Fail(const char* sentence, const std::filesystem::path& path) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path)));
}

}  // namespace

#ifdef _WIN32

struct TemporaryOutput::OpenFile {
  win::UniqueFile handle;

  // Fails when the name exists: the temporary file is always new.
  static std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path, bool& exists) {
    auto file = std::make_unique<OpenFile>();
    // Share mode 0 keeps others from opening the file while it is being written.
    file->handle.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    exists = !file->handle && GetLastError() == ERROR_FILE_EXISTS;
    return file->handle ? std::move(file) : nullptr;
  }

  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      // WriteFile takes a 32-bit count, so longer data go out in pieces of at most 1 GiB.
      const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      // Zero bytes written counts as failure; otherwise the loop would never end.
      if (!WriteFile(handle.get(), bytes.data(), piece, &written, nullptr) || written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool Close() {
    // release() gives up ownership first, so the destructor does not close the handle again.
    const bool ok = CloseHandle(handle.release());
    return ok;
  }

  static bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
};

#else

struct TemporaryOutput::OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }

  static std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path, bool& exists) {
    auto file = std::make_unique<OpenFile>();
    // 0777 less the umask, as a linker makes an executable: the package is one.
    file->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0777);
    exists = file->fd < 0 && errno == EEXIST;
    return file->fd >= 0 ? std::move(file) : nullptr;
  }

  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd, bytes.data(), bytes.size());
      // Interrupted before anything was written: the same bytes are tried again. A short write
      // just leaves the rest for the next round.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // fd becomes -1 before the result is known, so the destructor cannot close the number again,
  // even after a failed close.
  bool Close() { return close(std::exchange(fd, -1)) == 0; }

  static bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
};

#endif

TemporaryOutput::TemporaryOutput(const std::filesystem::path& target) : target_(target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = TemporaryName(target, attempt);
    bool exists = false;
    file_ = OpenFile::CreateNew(temporary_, exists);
    if (file_) return;
    // Only a taken name is worth another attempt; any other failure, such as a missing folder,
    // would meet each name alike.
    if (!exists) break;
  }
  Fail(N_("the file \"%s\" cannot be created"), temporary_);
}

TemporaryOutput::~TemporaryOutput() {
  // Closed before the removal, since Windows does not delete a file that is open without sharing.
  file_.reset();
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void TemporaryOutput::Write(std::string_view bytes) {
  buffer_ += bytes;
  // Counts buffered bytes too, so Size() is the logical length and may run ahead of the file on
  // disk.
  size_ += static_cast<std::int64_t>(bytes.size());
  if (buffer_.size() >= kWriteSize) Flush();
}

void TemporaryOutput::Flush() {
  if (!file_->WriteAll(buffer_)) Fail(N_("the file \"%s\" cannot be written"), temporary_);
  buffer_.clear();
}

void TemporaryOutput::Commit() {
  Flush();
  // Closing comes before the rename, which the unshared Windows handle would block, and its result
  // counts because a write error may surface only here. committed_ is set last, so a throw from
  // any step leaves the cleanup to the destructor.
  if (!file_->Close()) Fail(N_("the file \"%s\" cannot be written"), temporary_);
  if (!OpenFile::Replace(temporary_, target_))
    Fail(N_("the file \"%s\" cannot be created"), target_);
  committed_ = true;
}

}  // namespace quillspan::packer
