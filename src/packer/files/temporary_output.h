#pragma once
// The package is written to a new file beside the target and renamed over it only when
// complete, so a refused, failed or interrupted run never leaves a partial file behind.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "packer/platform/interrupt_cleanup.h"

namespace quillspan::packer {

class TemporaryOutput {
 public:
  // Creates the temporary file, which an interrupt removes. executable: on POSIX, with
  // the execute bits (less the umask), as a linker makes a program. Throws PackerError.
  explicit TemporaryOutput(const std::filesystem::path& target, bool executable = true);
  // Removes the temporary file unless Commit() succeeded.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  void Write(std::string_view bytes);
  std::int64_t Size() const { return size_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Writes what is buffered, closes the file and puts it in the target's place: a regular
  // file there is replaced, never written through; anything else is refused.
  void Commit();

 private:
  void Flush();

  struct OpenFile;  // a descriptor or a Windows handle, closed by its destructor
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<OpenFile> file_;
  std::string buffer_;
  std::int64_t size_ = 0;
  PendingUndo undo_;
};

}  // namespace quillspan::packer
