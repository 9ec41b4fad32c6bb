#pragma once
// A seekable source of package bytes: the stub's own file on Windows, a FILE on the
// packer's side, memory in tests and the fuzzer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillspan {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() = 0;
  virtual std::int64_t Position() = 0;
  // Throws ReadError when the position cannot be set.
  virtual void Seek(std::int64_t offset) = 0;
  // Returns the bytes read, 0 only at the end; may return fewer than count before it (a
  // pipe or a test source does), so readers ask again. Throws ReadError on I/O errors.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// Another source seen only up to `end`: the payload without the trailer behind it, so
// that a payload cut short never takes the trailer's bytes for compressed data.
class LimitedSource final : public ByteSource {
 public:
  LimitedSource(ByteSource& inner, std::int64_t end) : inner_(inner), end_(end) {}
  std::int64_t Size() override;
  std::int64_t Position() override { return inner_.Position(); }
  void Seek(std::int64_t offset) override { inner_.Seek(offset); }
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  ByteSource& inner_;
  std::int64_t end_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  // The source only views its bytes; a temporary string would be gone before the reading.
  explicit MemorySource(std::string&&) = delete;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() override { return position_; }
  void Seek(std::int64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  std::string_view bytes_;
  std::int64_t position_ = 0;
};

}  // namespace quillspan
