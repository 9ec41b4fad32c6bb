/*
 * Checks the packing of a date and time into 32 bits both ways, first against known values, then
 * for times the format cannot hold.
 */
#include "package/dos_time.h"

#include <gtest/gtest.h>

#include <tuple>

namespace quillspan {
namespace {

auto Fields(const DosDateTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

TEST(DosTime, PacksAndUnpacksTheBitFields) {
  struct Row {
    DosDateTime time;
    std::uint32_t packed;
  };
  // Second row: the date half is 44 << 9 | 2 << 5 | 29 = 0x585D, with years counted from 1980; the
  // time half is 13 << 11 | 45 << 5 | 58 / 2 = 0x6DBD.
  const Row rows[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000},
      {{2024, 2, 29, 13, 45, 58}, 0x585D6DBD},
      // The last DOS year sets the sign bit of the signed value the package stores.
      {{2107, 12, 31, 23, 59, 58}, 0xFF9FBF7D},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.packed);
    EXPECT_EQ(static_cast<std::uint32_t>(PackDosTime(row.time)), row.packed);
    EXPECT_EQ(Fields(UnpackDosTime(static_cast<std::int32_t>(row.packed))), Fields(row.time));
  }
}

TEST(DosTime, KeepsTwoSecondStepsAndClampsToTheDosRange) {
  struct Row {
    DosDateTime in;
    DosDateTime out;
  };
  // Odd seconds round down. Out of range, the whole time moves to the nearest limit: the last
  // second of 1979 becomes midnight on 1 January 1980.
  const Row rows[] = {
      {{2001, 9, 8, 7, 6, 59}, {2001, 9, 8, 7, 6, 58}},
      {{2001, 9, 8, 7, 6, 1}, {2001, 9, 8, 7, 6, 0}},
      {{1979, 12, 31, 23, 59, 59}, {1980, 1, 1, 0, 0, 0}},
      {{1970, 1, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
      {{2108, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}},
      {{2107, 12, 31, 23, 59, 59}, {2107, 12, 31, 23, 59, 58}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.in.year << "-" << row.in.second);
    EXPECT_EQ(Fields(UnpackDosTime(PackDosTime(row.in))), Fields(row.out));
  }
}

}  // namespace
}  // namespace quillspan
