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
};

}  // namespace quillspan
