#include "packer/files/temporary_output.h"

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

#include "packer/files/output_target.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/interrupt_cleanup.h"
#include "packer/platform/system_reason.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

constexpr std::size_t kWriteSize = 1 << 20;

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

// sentence: a translatable text with "%s" for the path, then "%s" for the system's reason.
[[noreturn]] void Fail(const char* sentence, const std::filesystem::path& path,
                       const std::error_code& reason) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path), ReasonText(reason)));
}

}  // namespace

#ifdef _WIN32

struct TemporaryOutput::OpenFile {
  win::UniqueFile handle;

  // Fails when the name exists: the temporary file is always new. A link at the name,
  // even a dangling one, is the name taken, never followed.
  static std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path, bool,
                                             bool& exists) {
    auto file = std::make_unique<OpenFile>();
    file->handle.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    exists = !file->handle && GetLastError() == ERROR_FILE_EXISTS;
    return file->handle ? std::move(file) : nullptr;
  }

  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!WriteFile(handle.get(), bytes.data(), piece, &written, nullptr) || written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool Close() {
    const bool ok = CloseHandle(handle.release());
    return ok;
  }

  // For the interrupt's undo, on its own thread while the command's may still write:
  // Windows deletes no open file. The member stays as it is (the process ends next).
  void CloseForUndo() const { CloseHandle(handle.get()); }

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

  static std::unique_ptr<OpenFile> CreateNew(const std::filesystem::path& path, bool executable,
                                             bool& exists) {
    auto file = std::make_unique<OpenFile>();
    // O_EXCL fails on any link at the name; O_NOFOLLOW says so once more.
    file->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    executable ? 0777 : 0666);
    exists = file->fd < 0 && errno == EEXIST;
    return file->fd >= 0 ? std::move(file) : nullptr;
  }

  bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool Close() { return close(std::exchange(fd, -1)) == 0; }

  // An open file can be removed here: nothing to do before.
  void CloseForUndo() const {}

  static bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
};

#endif

TemporaryOutput::TemporaryOutput(const std::filesystem::path& target, bool executable)
    : target_(target) {
  const auto hold = InterruptHold();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = TemporaryName(target, attempt);
    bool exists = false;
    file_ = OpenFile::CreateNew(temporary_, executable, exists);
    if (file_) {
      // On the owner's way out file_ is closed first; on an interrupt's, it is still open.
      undo_.Set([this] {
        if (file_) file_->CloseForUndo();
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
      });
      return;
    }
    if (!exists) {
      // Named as the user gave it: the temporary name is ours.
      Fail(N_("the file \"%s\" cannot be created: %s"), target, LastSystemError());
    }
  }
  Fail(N_("the file \"%s\" cannot be created: %s"), target,
       std::make_error_code(std::errc::file_exists));
}

TemporaryOutput::~TemporaryOutput() {
  const auto hold = InterruptHold();
  file_.reset();
  undo_.Run();
}

void TemporaryOutput::Write(std::string_view bytes) {
  buffer_ += bytes;
  size_ += static_cast<std::int64_t>(bytes.size());
  if (buffer_.size() >= kWriteSize) Flush();
}

void TemporaryOutput::Flush() {
  if (!file_->WriteAll(buffer_)) {
    Fail(N_("the file \"%s\" cannot be written: %s"), target_, LastSystemError());
  }
  buffer_.clear();
}

void TemporaryOutput::Commit() {
  Flush();
  const auto hold = InterruptHold();
  const bool closed = file_->Close();
  file_.reset();
  if (!closed) Fail(N_("the file \"%s\" cannot be written: %s"), target_, LastSystemError());
  // Checked again at the last moment: what took the name since must not be replaced.
  CheckReplaceable(target_);
  // The package is whole: from the rename on, the run ends as done, whatever signal comes.
  CommitHasBegun();
  if (!OpenFile::Replace(temporary_, target_)) {
    Fail(N_("the file \"%s\" cannot be created: %s"), target_, LastSystemError());
  }
  undo_.Keep();
}

}  // namespace quillspan::packer
