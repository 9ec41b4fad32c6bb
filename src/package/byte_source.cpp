#include "byte_source.h"

#include <algorithm>
#include <cstring>

#include "errors.h"

namespace quillspan {

void MemorySource::Seek(std::int64_t offset) {
  if (offset < 0) throw EReadError("seek before the start of the data");
  position_ = offset;
}

std::size_t MemorySource::Read(void* buffer, std::size_t count) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  if (position_ >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

}  // namespace quillspan
