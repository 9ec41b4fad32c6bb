/*
 * Serves package bytes capped at an end offset, through a read-ahead buffer, or from memory. The
 * capped source shares the inner source's position; the buffered one keeps its own and moves the
 * inner source only to refill. A read may return less than was asked, so callers repeat it until
 * 0.
 */
#include "byte_source.h"

#include <algorithm>
#include <cstring>

#include "errors.h"

namespace quillspan {

std::int64_t LimitedSource::Size() { return std::min(inner_.Size(), end_); }

std::size_t LimitedSource::Read(void* buffer, std::size_t count) {
  const std::int64_t position = inner_.Position();
  // With end_ 100 and position 90, a request for 50 bytes asks the inner source for 10.
  if (position >= end_) return 0;
  return inner_.Read(buffer, static_cast<std::size_t>(std::min<std::int64_t>(
                                 static_cast<std::int64_t>(count), end_ - position)));
}

ReadAheadSource::ReadAheadSource(ByteSource& inner)
    : inner_(inner), pieceStart_(inner.Position()), position_(pieceStart_) {}

void ReadAheadSource::Seek(std::int64_t offset) {
  if (offset < 0) throw ReadError("a position before the start of the data");
  position_ = offset;
}

std::size_t ReadAheadSource::Read(void* buffer, std::size_t count) {
  constexpr std::size_t kPiece = 65536;
  const auto end = pieceStart_ + static_cast<std::int64_t>(piece_.size());
  // Seek only sets position_, so a jump that stays within the piece costs no inner read.
  if (position_ < pieceStart_ || position_ >= end) {
    inner_.Seek(position_);
    piece_.resize(kPiece);
    piece_.resize(inner_.Read(piece_.data(), kPiece));
    pieceStart_ = position_;
    if (piece_.empty()) return 0;
  }
  const auto offset = static_cast<std::size_t>(position_ - pieceStart_);
  // At offset 65530 of a full piece, a request for 100 returns 6; the next call refills.
  const std::size_t n = std::min(count, piece_.size() - offset);
  std::memcpy(buffer, piece_.data() + offset, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

void MemorySource::Seek(std::int64_t offset) {
  if (offset < 0) throw ReadError("a position before the start of the data");
  position_ = offset;
}

std::size_t MemorySource::Read(void* buffer, std::size_t count) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  // Seek accepts positions past the end, which would make the subtraction below negative and its
  // cast huge.
  if (position_ >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

}  // namespace quillspan
