#pragma once
// Reading the package's primitive fields; every read that comes up short is a
// TruncatedPackageError.
#include <cstdint>
#include <string>

#include "byte_source.h"
#include "errors.h"

namespace quillspan {

class RecordReader {
 public:
  RecordReader(ByteSource& source, TruncatedPackageError::Region where)
      : source_(source), where_(where) {}
  // Reads until count bytes have arrived or the source has nothing more; returns how many
  // arrived. A source may hand out fewer bytes than asked before its end.
  std::size_t ReadUpTo(void* buffer, std::size_t count);
  void ReadExact(void* buffer, std::size_t count);
  std::uint8_t Byte();
  std::int32_t Int32();
  std::int64_t Int64();
  // A length byte and that many bytes of text.
  std::string Text();

 private:
  ByteSource& source_;
  TruncatedPackageError::Region where_;  // the region a short read is reported in
};

}  // namespace quillspan
