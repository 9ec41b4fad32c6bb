#include "packer/pack/file_time.h"

#ifdef _WIN32
#include <windows.h>

#include "win/handle.h"
#else
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#endif

#include "package/dos_time.h"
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
  if (latest && ticks > *latest * 10000000 + kUnixEpoch) {
    const auto clamped = static_cast<std::uint64_t>(*latest * 10000000 + kUnixEpoch);
    written.dwHighDateTime = static_cast<DWORD>(clamped >> 32);
    written.dwLowDateTime = static_cast<DWORD>(clamped);
  }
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
  const auto ticks = static_cast<std::uint64_t>(modified * 10000000 + kUnixEpoch);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc, local;
  if (modified < -11644473600 || !FileTimeToSystemTime(&written, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), shownPath));
  }
  return PackDosTime(DosDateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                 local.wSecond});
}

bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age) {
  const DosDateTime t = UnpackDosTime(age);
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
    return false;
  }
  win::UniqueFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && SetFileTime(file.get(), nullptr, nullptr, &written);
}

#else

std::int32_t DosTimeOfFile(const std::filesystem::path& path, std::optional<std::int64_t> latest) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), Utf8FromPath(path)));
  }
  return DosTimeOfModification(st.st_mtime, latest, Utf8FromPath(path));
}

std::int32_t DosTimeOfModification(std::int64_t modified, std::optional<std::int64_t> latest,
                                   const std::string& shownPath) {
  std::tm local{};
  std::time_t when = static_cast<std::time_t>(modified);
  if (latest && when > *latest) when = static_cast<std::time_t>(*latest);
  if (!localtime_r(&when, &local)) {
    throw InputError(Format(Translate("the time of \"%s\" cannot be read"), shownPath));
  }
  return PackDosTime(DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec});
}

bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age) {
  const DosDateTime t = UnpackDosTime(age);
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;  // whatever summer time held on that day
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

#endif

}  // namespace quillspan::packer
