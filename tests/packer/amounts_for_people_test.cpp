#include "packer/i18n/amounts_for_people.h"

#include <gtest/gtest.h>

#include "package/dos_time.h"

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

}  // namespace
}  // namespace quillspan::packer
