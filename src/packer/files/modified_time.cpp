/*
 * Turns an MS-DOS local time into seconds since 1970 in UTC, through the Windows time calls or
 * mktime, and remembers the last answer so that a run of files with equal times is converted once.
 */
#include "packer/files/modified_time.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <ctime>

#include "package/dos_time.h"

namespace quillspan::packer {
namespace {

std::optional<std::int64_t> Convert(std::int32_t dosTime) {
  const DosDateTime t = UnpackDosTime(dosTime);
#ifdef _WIN32
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(t.year);
  local.wMonth = static_cast<WORD>(t.month);
  local.wDay = static_cast<WORD>(t.day);
  local.wHour = static_cast<WORD>(t.hour);
  local.wMinute = static_cast<WORD>(t.minute);
  local.wSecond = static_cast<WORD>(t.second);
  SYSTEMTIME utc;
  FILETIME written;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !SystemTimeToFileTime(&utc, &written)) {
    return std::nullopt;
  }
  // FILETIME counts 100 ns from 1601.
  const std::int64_t ticks = static_cast<std::int64_t>(
      (std::uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  // Moves the start from 1601 to 1970 and drops to whole seconds: 116444736010000000 ticks give 1.
  return (ticks - 116444736000000000) / 10000000;
#else
  std::tm local{};
  // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // whatever summer time held on that day
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(when);
#endif
}

}  // namespace

std::optional<std::int64_t> ModifiedTimes::UnixSeconds(std::int32_t dosTime) {
  // The flag is needed because 0 may be the first time asked for; a failed conversion is
  // remembered too.
  if (!haveLast_ || dosTime != lastDosTime_) {
    last_ = Convert(dosTime);
    lastDosTime_ = dosTime;
    haveLast_ = true;
  }
  return last_;
}

}  // namespace quillspan::packer
