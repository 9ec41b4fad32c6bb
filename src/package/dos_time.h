#pragma once
#include <cstdint>

namespace quillspan {

// An MS-DOS date and time: date in the high 16 bits (year-1980:7, month:4, day:5),
// time in the low 16 bits (hour:5, minute:6, second/2:5). Always local time.
struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

DosDateTime UnpackDosTime(std::int32_t packed);

// Seconds are rounded down to an even number; times outside 1980-01-01 00:00:00 to
// 2107-12-31 23:59:58 are clamped to the nearer end.
std::int32_t PackDosTime(const DosDateTime& time);

}  // namespace quillspan
