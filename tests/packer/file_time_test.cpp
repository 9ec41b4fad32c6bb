/*
 * Sets modification times on a real file and reads them back as packed DOS times, which hold local
 * time in steps of two seconds. Outside Windows the first test runs in a zone with summer time,
 * put in place by an object that restores TZ when the test ends.
 */
#include "packer/pack/file_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "package/dos_time.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

#ifndef _WIN32
// Brazilian summer time (until 2019) makes local time differ from standard time for part
// of the year; the stored local time must come back whatever the season.
class BrazilianTime {
 public:
  // The old value is copied before setenv, which may invalidate what getenv returned. tzset makes
  // the C library take up the new zone.
  BrazilianTime() : old_(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
  }
  ~BrazilianTime() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};
#endif

TEST(FileTime, StoredLocalTimeComesBack) {
#ifndef _WIN32
  BrazilianTime zone;
#endif
  test::TempFolder temp;
  const auto file = temp / "f.txt";
  test::WriteBytes(file, "x");
  // The first and last rows are the ends of the DOS range. From 2044 on the year sets the top bit,
  // so the age of the 2107 row is a negative number and still a valid time.
  for (const DosDateTime& t :
       {DosDateTime{1980, 1, 1, 0, 0, 0}, DosDateTime{2019, 1, 15, 12, 30, 58},
        DosDateTime{2019, 7, 15, 12, 30, 2}, DosDateTime{2024, 2, 29, 23, 59, 58},
        DosDateTime{2107, 12, 31, 23, 59, 58}}) {
    SCOPED_TRACE(testing::Message() << t.year << "-" << t.month);
    const std::int32_t age = PackDosTime(t);
    ASSERT_TRUE(SetFileDosTime(file, age));
    EXPECT_EQ(DosTimeOfFile(file), age);
  }
}

TEST(FileTime, OddSecondsGoDownToTheEvenSecondBefore) {
  test::TempFolder temp;
  const auto file = temp / "f.txt";
  test::WriteBytes(file, "x");
  const auto odd = std::filesystem::last_write_time(file) - std::chrono::hours(1);
  const auto whole = std::chrono::floor<std::chrono::seconds>(odd);
  // Subtracts a second from an even count to get an odd one. The test is against 0 because a count
  // before the clock's epoch is negative, and its remainder can be -1.
  const auto oddSecond =
      whole - std::chrono::seconds(whole.time_since_epoch().count() % 2 == 0 ? 1 : 0);
  std::filesystem::last_write_time(file, oddSecond);
  const std::int32_t age = DosTimeOfFile(file);
  ASSERT_TRUE(SetFileDosTime(file, age));
  // A time ending in :31 is stored as :30, so exactly one second is lost.
  EXPECT_EQ(oddSecond - std::filesystem::last_write_time(file), std::chrono::seconds(1));
}

}  // namespace
}  // namespace quillspan::packer
