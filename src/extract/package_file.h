#pragma once
// The stub's own executable, opened as the package it carries.
#include <string>

#include "package/byte_source.h"
#include "win/handle.h"

namespace quillspan {

class PackageFile final : public ByteSource {
 public:
  // Opens for reading, letting others read but not write. Throws win::Win32Error.
  explicit PackageFile(const std::wstring& path);
  std::int64_t Size() override;
  std::int64_t Position() override;
  void Seek(std::int64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  win::UniqueFile file_;
  // Kept here rather than asked of the system: the decompressor checks it on every chunk,
  // and under Wine each question is a trip to the server. Only this object moves the file.
  std::int64_t position_ = 0;
};

}  // namespace quillspan
