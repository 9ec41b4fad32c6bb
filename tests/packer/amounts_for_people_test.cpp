#include "packer/i18n/amounts_for_people.h"

#include <gtest/gtest.h>

#include "package/dos_time.h"
#include "packer/platform/sha256.h"

namespace quillspan::packer {
namespace {

// The tests run in the C locale: English texts, '.' for decimals.
TEST(AmountsForPeople, SizesTakeTheLargestUnitThatKeepsOneOrMore) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1048575, "1.0 MiB"},  // 1023.999 KiB rounds up a unit
      {250540710, "238.9 MiB"},
      {5ull << 30, "5.0 GiB"},
      {3ull << 50, "3072.0 TiB"},  // no unit beyond TiB
  };
  for (const auto& c : cases) EXPECT_EQ(SizeForPeople(c.bytes), c.shown) << c.bytes;
}

TEST(AmountsForPeople, SharesAndDates) {
  EXPECT_EQ(ShareForPeople(95739232, 250540710), "38.2 %");
  EXPECT_EQ(ShareForPeople(1, 3), "33.3 %");
  EXPECT_EQ(ShareForPeople(5, 0), "-");
  EXPECT_EQ(ShareForPeople(7, 7), "100.0 %");
  EXPECT_EQ(DateForPeople(PackDosTime({2021, 5, 17, 13, 45, 30})), "2021-05-17 13:45:30");
  EXPECT_EQ(DateForPeople(PackDosTime({1980, 1, 1, 0, 0, 0})), "1980-01-01 00:00:00");
}

TEST(Sha256, KnownDigestsWhateverTheChunks) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the padding needs a block of its own.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  for (std::size_t chunk : {1, 63, 64, 65, 4096, 1000000}) {
    Sha256 hash;
    for (std::size_t at = 0; at < million.size(); at += chunk) {
      hash.Update(million.data() + at, std::min(chunk, million.size() - at));
    }
    EXPECT_EQ(hash.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
        << chunk;
  }
}

}  // namespace
}  // namespace quillspan::packer
