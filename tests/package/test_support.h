#pragma once
// Helpers for the format tests: sources that hand out bytes in small steps, packages of
// any shape (well-formed or not), incompressible data.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "package/byte_source.h"
#include "package/package_writer.h"

namespace quillspan::test {

// Hands out at most `step` bytes per Read, so that every buffer edge of a reader is met.
class ChunkedSource final : public ByteSource {
 public:
  ChunkedSource(std::string_view bytes, std::size_t step) : inner_(bytes), step_(step) {}
  std::int64_t Size() override { return inner_.Size(); }
  std::int64_t Position() override { return inner_.Position(); }
  void Seek(std::int64_t offset) override { inner_.Seek(offset); }
  std::size_t Read(void* buffer, std::size_t count) override {
    return inner_.Read(buffer, std::min(count, step_));
  }

 private:
  MemorySource inner_;
  std::size_t step_;
};

inline std::string Int32Bytes(std::int32_t value) {
  std::string out;
  AppendInt32(out, value);
  return out;
}

// stub + header exactly as given (DataStart included) + catalogue + payload + trailer.
inline std::string RawPackage(std::string_view stub, const StoredHeader& header,
                              std::string_view catalogue, std::string_view payload) {
  std::string out(stub);
  out += EncodeHeader(header);
  out += catalogue;
  out += payload;
  out += Int32Bytes(static_cast<std::int32_t>(stub.size()));
  return out;
}

// A deterministic byte sequence that deflate cannot shrink.
inline std::string RandomBytes(std::size_t size, std::uint32_t seed = 2463534242u) {
  std::string out(size, '\0');
  std::uint32_t x = seed;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

inline constexpr std::string_view kStub = "MZ-stub-image-bytes";

}  // namespace quillspan::test
