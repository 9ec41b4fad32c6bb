#pragma once
// Little-endian fields of a byte string: reads checked against its end (a PeError with the
// fault given when they reach past it), writes in place (checked too) or appended.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pe_error.h"

namespace quillspan::pe {

// Reads of one structure: every offset is checked, and a read past the end throws the
// fault the caller names (a cut-off icon, a damaged resource tree, ...).
class ByteReader {
 public:
  ByteReader(std::string_view bytes, PeFault fault) : bytes_(bytes), fault_(fault) {}

  std::size_t Size() const { return bytes_.size(); }
  // True when [offset, offset + count) lies within the bytes.
  bool Holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t U8(std::uint64_t offset) const;
  std::uint16_t U16(std::uint64_t offset) const;
  std::uint32_t U32(std::uint64_t offset) const;
  std::string_view Bytes(std::uint64_t offset, std::uint64_t count) const;
  [[noreturn]] void Fail() const { throw PeError(fault_); }

 private:
  std::string_view bytes_;
  PeFault fault_;
};

// In place; a field that does not lie within bytes throws PeError(RewriteBroken).
void PutU16(std::string& bytes, std::size_t offset, std::uint16_t value);
void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value);
void AppendU16(std::string& bytes, std::uint16_t value);
void AppendU32(std::string& bytes, std::uint32_t value);
// Zero bytes up to the next multiple of alignment.
void PadTo(std::string& bytes, std::size_t alignment);

constexpr std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

}  // namespace quillspan::pe
