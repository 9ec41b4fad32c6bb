#include "win/locale_format.h"

#include <gtest/gtest.h>

namespace quillspan::win {
namespace {

// The tests run under a Brazilian locale: '.' groups thousands, ',' marks decimals, and
// dates and times use '/' and ':'.
TEST(LocaleFormat, NumbersUseTheUsersSeparators) {
  const struct {
    double value;
    int decimals;
    const wchar_t* text;
  } cases[] = {
      {39363421.0 / 1024, 0, L"38.441"},
      {0, 0, L"0"},
      {999, 0, L"999"},
      {1000, 0, L"1.000"},
      {2.5, 0, L"3"},  // halves go up
      {1234567.25, 1, L"1.234.567,3"},
      {37.54, 1, L"37,5"},
      {0.04, 1, L"0,0"},
      {0.05, 1, L"0,1"},
      {8796093022208.0, 0, L"8.796.093.022.208"},  // 8 TiB: beyond 32 bits
      {-1, 0, L"-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.decimals), c.text) << c.value;
}

TEST(LocaleFormat, DosTimesAsDayMonthYearHourMinuteSecond) {
  EXPECT_EQ(FormatDosDateTime(0x586568E4), L"05/03/24 - 13:07:08");
  EXPECT_EQ(FormatDosDateTime(0x279FBF7D), L"31/12/99 - 23:59:58");
  EXPECT_EQ(FormatDosDateTime(0x00210000), L"01/01/80 - 00:00:00");
}

}  // namespace
}  // namespace quillspan::win
