#pragma once
// A file that pack reads, opened without following a link and recognised by what the
// scan saw of it: a file swapped for a link, or for another file, between the scan and the
// packing is not packed in its place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace quillspan::packer {

// Which file it is (device and inode, or volume and file ID) and its size.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::int64_t size = 0;
  bool operator==(const FileIdentity&) const = default;
};

class InputFile {
 public:
  // The regular file at path, opened for reading; nothing when it is a link (the link is
  // not followed: O_NOFOLLOW, FILE_FLAG_OPEN_REPARSE_POINT), anything but a regular file,
  // missing or unreadable.
  static std::optional<InputFile> Open(const std::filesystem::path& path);
  ~InputFile();
  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;

  const FileIdentity& Identity() const { return identity_; }
  // Up to count bytes; 0 at the end; nothing when the read fails.
  std::optional<std::size_t> Read(char* buffer, std::size_t count);

 private:
  struct Handle;  // a descriptor or a Windows handle, closed by its destructor
  InputFile(std::unique_ptr<Handle> handle, FileIdentity identity);
  std::unique_ptr<Handle> handle_;
  FileIdentity identity_;
};

}  // namespace quillspan::packer
