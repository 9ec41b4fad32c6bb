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

// Another source read ahead in large pieces, for readers of many small fields (the
// catalogue's records): every Read of a file is a system call, and under Wine a trip to its
// server. Its position is its reader's; the inner source's lies ahead of it until
// Seek(Position()) is asked of the inner one.
class ReadAheadSource final : public ByteSource {
 public:
  explicit ReadAheadSource(ByteSource& inner);
  std::int64_t Size() override { return inner_.Size(); }
  std::int64_t Position() override { return position_; }
  void Seek(std::int64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  ByteSource& inner_;
  std::string piece_;         // the bytes from pieceStart_ on
  std::int64_t pieceStart_;
  std::int64_t position_;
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
