/*
 * Converts between a packed 32-bit MS-DOS value and separate date and time fields by shifts and
 * masks; unpacking checks nothing, so a packed 0 yields month 0 and day 0.
 */
#include "dos_time.h"

#include <algorithm>
#include <tuple>

namespace quillspan {

DosDateTime UnpackDosTime(std::int32_t packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  const std::uint32_t date = bits >> 16;
  const std::uint32_t time = bits & 0xFFFF;
  DosDateTime t;
  t.year = 1980 + int(date >> 9);
  t.month = int((date >> 5) & 0x0F);
  t.day = int(date & 0x1F);
  t.hour = int(time >> 11);
  t.minute = int((time >> 5) & 0x3F);
  t.second = int(time & 0x1F) * 2;
  return t;
}

std::int32_t PackDosTime(const DosDateTime& time) {
  auto key = [](const DosDateTime& t) {
    return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  static const DosDateTime kFirst{1980, 1, 1, 0, 0, 0};
  static const DosDateTime kLast{2107, 12, 31, 23, 59, 58};
  DosDateTime t = time;
  // Comparison runs from the year down to the second, so 1979-12-31 23:00:00 becomes 1980-01-01
  // 00:00:00.
  if (key(t) < key(kFirst)) t = kFirst;
  if (key(t) > key(kLast)) t = kLast;
  const std::uint32_t date =
      (std::uint32_t(t.year - 1980) << 9) | (std::uint32_t(t.month) << 5) | std::uint32_t(t.day);
  const std::uint32_t clock =
      (std::uint32_t(t.hour) << 11) | (std::uint32_t(t.minute) << 5) | std::uint32_t(t.second / 2);
  // From 2044 on, year - 1980 is at least 64 and sets bit 31, so the result is negative.
  return static_cast<std::int32_t>((date << 16) | clock);
}

}  // namespace quillspan
