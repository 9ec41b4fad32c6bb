/*
 * Converts file times to local MS-DOS times for the package and sets a file's time from such a
 * value. Windows goes through FILETIME and SYSTEMTIME, other systems through time_t and
 * localtime_r, and both hand the local fields to PackDosTime. The limit in latest is applied in
 * UTC, before the conversion to local time, so the time zone plays no part in the comparison.
 */
#include "packer/pack/file_time.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#endif

#include <chrono>

#include "package/dos_time.h"
#include "packer/files/modified_time.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {

#ifdef _WIN32

// The local time of that moment, summer time included, as the stub will read it back.
std::int32_t DosTimeOfFile(const std::filesystem::path& path, std::optional<std::int64_t> latest) {
  // FILETIME counts 100 ns from 1601; Unix seconds count from 1970.
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  WIN32_FILE_ATTRIBUTE_DATA data;
  SYSTEMTIME utc, local;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), Utf8FromPath(path)));
  }
  FILETIME written = data.ftLastWriteTime;
  const std::int64_t ticks = static_cast<std::int64_t>(
      (std::uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  // Compared in 100 ns ticks, so a file written a fraction of a second after latest is cut back to
  // it as well.
  if (latest && ticks > *latest * 10000000 + kUnixEpoch) {
    const auto clamped = static_cast<std::uint64_t>(*latest * 10000000 + kUnixEpoch);
    written.dwHighDateTime = static_cast<DWORD>(clamped >> 32);
    written.dwLowDateTime = static_cast<DWORD>(clamped);
  }
  // The null time zone means the system's current one.
  if (!FileTimeToSystemTime(&written, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), Utf8FromPath(path)));
  }
  return PackDosTime(DosDateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                 local.wSecond});
}

std::int32_t DosTimeOfModification(std::int64_t modified, std::optional<std::int64_t> latest,
                                   const std::string& shownPath) {
  constexpr std::int64_t kUnixEpoch = 116444736000000000;
  if (latest && modified > *latest) modified = *latest;
  // Seconds become 100 ns ticks counted from 1601: modified 0 gives kUnixEpoch itself, and 1 gives
  // 10000000 more.
  const auto ticks = static_cast<std::uint64_t>(modified * 10000000 + kUnixEpoch);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc, local;
  // -11644473600 is the start of 1601, where ticks is exactly 0. Anything earlier comes out
  // negative and turns into a huge number in the unsigned cast, so it is refused by its seconds,
  // not by its ticks.
  if (modified < -11644473600 || !FileTimeToSystemTime(&written, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), shownPath));
  }
  return PackDosTime(DosDateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                 local.wSecond});
}


#else

std::int32_t DosTimeOfFile(const std::filesystem::path& path, std::optional<std::int64_t> latest) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), Utf8FromPath(path)));
  }
  // st_mtime holds whole seconds, the same unit the folder scan passes, so both ways in share one
  // conversion.
  return DosTimeOfModification(st.st_mtime, latest, Utf8FromPath(path));
}

std::int32_t DosTimeOfModification(std::int64_t modified, std::optional<std::int64_t> latest,
                                   const std::string& shownPath) {
  std::tm local{};
  std::time_t when = static_cast<std::time_t>(modified);
  if (latest && when > *latest) when = static_cast<std::time_t>(*latest);
  // localtime_r gives null when the year does not fit its field; local would then hold no usable
  // date.
  if (!localtime_r(&when, &local)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), shownPath));
  }
  // std::tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 is January 2000.
  return PackDosTime(DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec});
}


#endif

// By extract's own conversion, so that what is set here is what extract sets.
bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age) {
  const std::optional<std::int64_t> seconds = ModifiedTimes().UnixSeconds(age);
  if (!seconds) return false;
  // The file clock may count from another epoch than Unix time, so the seconds are converted, not
  // copied over.
  const auto when = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(*seconds)));
  std::error_code error;
  // With an error code given, a failure of the file system comes back as false and not as an
  // exception.
  std::filesystem::last_write_time(path, when, error);
  return !error;
}

}  // namespace quillspan::packer
