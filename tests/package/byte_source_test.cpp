#include "package/byte_source.h"

#include <gtest/gtest.h>

#include <string>

namespace quillspan {
namespace {

std::string Counting(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// Reads of any size, and seeks back into a piece already read, ahead past it or beyond
// the end, give exactly the inner source's bytes; the inner source is moved only by a
// refill.
TEST(ReadAheadSource, GivesTheInnerBytesWhateverTheReadsAndSeeks) {
  const std::string bytes = Counting(200000);
  MemorySource inner(bytes);
  inner.Seek(5);
  ReadAheadSource source(inner);
  EXPECT_EQ(source.Position(), 5);
  EXPECT_EQ(source.Size(), 200000);
  const struct {
    std::int64_t seek;  // -1: read on from where the last read ended
    std::size_t count;
  } steps[] = {{-1, 1},  {-1, 3},  {-1, 65536}, {-1, 100000}, {10, 4},  {65530, 20},
               {-1, 7},  {0, 0},   {199990, 64}, {131072, 1}, {250000, 8}};
  for (const auto& step : steps) {
    if (step.seek >= 0) source.Seek(step.seek);
    const std::int64_t from = source.Position();
    std::string got(step.count, '\0');
    std::size_t total = 0;
    while (total < step.count) {
      const std::size_t n = source.Read(got.data() + total, step.count - total);
      if (n == 0) break;
      total += n;
    }
    got.resize(total);
    const std::string expected =
        from < 200000 ? bytes.substr(static_cast<std::size_t>(from), step.count) : std::string();
    EXPECT_EQ(got, expected) << "from " << from << ", " << step.count << " bytes";
    EXPECT_EQ(source.Position(), from + static_cast<std::int64_t>(total));
  }
  EXPECT_THROW(source.Seek(-1), std::exception);
}

}  // namespace
}  // namespace quillspan
