/*
 * Reads the package's little-endian integers and length-prefixed texts from a ByteSource, each
 * through ReadExact, which turns a short read into an error carrying the region given at
 * construction.
 */
#include "record_reader.h"

#include "errors.h"

namespace quillspan {

std::size_t RecordReader::ReadUpTo(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    const std::size_t got = source_.Read(bytes + total, count - total);
    // Only zero bytes counts as the end; a read that is merely short leads to another round.
    if (got == 0) break;
    total += got;
  }
  return total;
}

void RecordReader::ReadExact(void* buffer, std::size_t count) {
  if (ReadUpTo(buffer, count) != count) {
    throw TruncatedPackageError(TruncatedPackageError::Cause::EndsInside, where_);
  }
}

std::uint8_t RecordReader::Byte() {
  std::uint8_t value = 0;
  ReadExact(&value, 1);
  return value;
}

std::int32_t RecordReader::Int32() {
  std::uint8_t b[4];
  ReadExact(b, 4);
  // Each byte is made unsigned before its shift, so a top byte of 0x80 or more does not run into
  // an int's sign bit.
  const std::uint32_t value = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                              (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
  return static_cast<std::int32_t>(value);
}

std::int64_t RecordReader::Int64() {
  std::uint8_t b[8];
  ReadExact(b, 8);
  std::uint64_t value = 0;
  // Goes from the highest byte down, so b[0] ends up lowest.
  for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
  return static_cast<std::int64_t>(value);
}

std::string RecordReader::Text() {
  const std::uint8_t length = Byte();
  std::string text(length, '\0');
  ReadExact(text.data(), length);
  return text;
}

}  // namespace quillspan
