#pragma once
// A package file read by list, verify and extract.
#include <filesystem>
#include <fstream>

#include "package/byte_source.h"

namespace quillspan::packer {

class FileSource final : public ByteSource {
 public:
  // Throws PackerError when the file cannot be opened.
  explicit FileSource(const std::filesystem::path& path);
  std::int64_t Size() override { return size_; }
  std::int64_t Position() override { return position_; }
  void Seek(std::int64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  std::ifstream file_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace quillspan::packer
