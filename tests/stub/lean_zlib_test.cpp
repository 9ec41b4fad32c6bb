#include "stub/lean_zlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillspan {
namespace {

// Adler-32 by its definition, reducing after every byte.
unsigned long ReferenceAdler32(unsigned long adler, const std::string& bytes) {
  unsigned long low = adler & 0xffff, high = adler >> 16;
  for (unsigned char byte : bytes) {
    low = (low + byte) % 65521;
    high = (high + low) % 65521;
  }
  return low | (high << 16);
}

unsigned long Adler32(unsigned long adler, const std::string& bytes) {
  return adler32(adler, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned int>(bytes.size()));
}

TEST(LeanZlib, Adler32StartsAtOneAsZlibAsksIt) { EXPECT_EQ(adler32(0, nullptr, 0), 1u); }

TEST(LeanZlib, Adler32MatchesTheDefinition) {
  // All-0xff runs make the sums grow fastest: lengths around the unreduced run of 5552
  // bytes, and several runs in one call.
  struct Case {
    std::string bytes;
    unsigned long expected;
  };
  std::vector<Case> cases = {{"", 1}, {"Wikipedia", 0x11e60398}};
  for (std::size_t length : {5551u, 5552u, 5553u, 3u * 5552u + 7u}) {
    std::string run(length, '\xff');
    cases.push_back({run, ReferenceAdler32(1, run)});
  }
  for (const Case& c : cases) EXPECT_EQ(Adler32(1, c.bytes), c.expected) << c.bytes.size();
}

TEST(LeanZlib, Adler32GoesOnFromAnEarlierValue) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<char>(i * 131 + i / 7));
  const unsigned long first = Adler32(1, text.substr(0, 7777));
  EXPECT_EQ(Adler32(first, text.substr(7777)), ReferenceAdler32(1, text));
}

}  // namespace
}  // namespace quillspan
