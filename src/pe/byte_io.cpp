#include "byte_io.h"

namespace quillspan::pe {

std::uint8_t ByteReader::U8(std::uint64_t offset) const {
  if (!Holds(offset, 1)) Fail();
  return static_cast<std::uint8_t>(bytes_[offset]);
}

std::uint16_t ByteReader::U16(std::uint64_t offset) const {
  if (!Holds(offset, 2)) Fail();
  return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
}

std::uint32_t ByteReader::U32(std::uint64_t offset) const {
  // Checking all four bytes first also means that offset + 2 cannot wrap below.
  if (!Holds(offset, 4)) Fail();
  return U16(offset) | (std::uint32_t(U16(offset + 2)) << 16);
}

std::string_view ByteReader::Bytes(std::uint64_t offset, std::uint64_t count) const {
  if (!Holds(offset, count)) Fail();
  return bytes_.substr(offset, count);
}

void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  // Offsets come from the image being rewritten: a field outside it means the rewrite
  // went wrong, which must end in an error rather than in a write past the buffer.
  if (offset > bytes.size() || bytes.size() - offset < 2) throw PeError(PeFault::RewriteBroken);
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 4) throw PeError(PeFault::RewriteBroken);
  PutU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void AppendU16(std::string& bytes, std::uint16_t value) {
  bytes.append(2, '\0');
  PutU16(bytes, bytes.size() - 2, value);
}

void AppendU32(std::string& bytes, std::uint32_t value) {
  bytes.append(4, '\0');
  PutU32(bytes, bytes.size() - 4, value);
}

void PadTo(std::string& bytes, std::size_t alignment) {
  // The outer remainder keeps an aligned string unchanged: with alignment 4, size 6 gains 2 bytes
  // and size 8 gains none. The alignment must not be 0.
  bytes.append((alignment - bytes.size() % alignment) % alignment, '\0');
}

}  // namespace quillspan::pe
