#include "record_reader.h"

#include "errors.h"

namespace quillspan {

void RecordReader::ReadExact(void* buffer, std::size_t count) {
  if (count == 0) return;
  if (source_.Read(buffer, count) != count) {
    throw ETruncated(std::string("the package ends inside its ") + where_);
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
  const std::uint32_t value = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                              (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
  return static_cast<std::int32_t>(value);
}

std::string RecordReader::Text() {
  const std::uint8_t length = Byte();
  std::string text(length, '\0');
  ReadExact(text.data(), length);
  return text;
}

}  // namespace quillspan
