#include "packer/pack/latest_time.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

// All digits, and not so many that they overflow.
std::optional<std::int64_t> Seconds(const std::string& digits) {
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Exactly `count` digits at text[at], as a number.
std::optional<int> Field(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<std::int64_t> IsoDate(const std::string& text) {
  std::string t = text;
  const bool utc = !t.empty() && (t.back() == 'Z' || t.back() == 'z');
  if (utc) t.pop_back();
  const auto year = Field(t, 0, 4), month = Field(t, 5, 2), day = Field(t, 8, 2);
  if (!year || !month || !day || t[4] != '-' || t[7] != '-') return std::nullopt;
  std::tm when{};
  when.tm_year = *year - 1900, when.tm_mon = *month - 1, when.tm_mday = *day;
  if (t.size() > 10) {
    const auto hour = Field(t, 11, 2), minute = Field(t, 14, 2);
    if ((t[10] != ' ' && t[10] != 'T' && t[10] != 't') || !hour || !minute || t[13] != ':') {
      return std::nullopt;
    }
    when.tm_hour = *hour, when.tm_min = *minute;
    if (t.size() > 16) {
      const auto second = Field(t, 17, 2);
      if (t[16] != ':' || !second || t.size() != 19) return std::nullopt;
      when.tm_sec = *second;
    } else if (t.size() != 16) {
      return std::nullopt;
    }
  }
  // mktime and timegm would carry 30 February over into March: the day must exist.
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (*month >= 1 && *month <= 12 && *day >= 1 && !date.ok()) {
    throw UsageError(Format(Translate("--mtime \"%s\": that month has no day %s"), text, *day));
  }
  if (!date.ok() || when.tm_hour > 23 || when.tm_min > 59 || when.tm_sec > 59) {
    return std::nullopt;
  }
  when.tm_isdst = -1;  // local time: whatever summer time says that day
#ifdef _WIN32
  const std::time_t seconds = utc ? _mkgmtime(&when) : std::mktime(&when);
#else
  const std::time_t seconds = utc ? timegm(&when) : std::mktime(&when);
#endif
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

}  // namespace

std::int64_t ParseTimeOption(const std::string& text) {
  const auto seconds = text.starts_with("@") ? Seconds(text.substr(1)) : IsoDate(text);
  if (!seconds) {
    throw UsageError(Format(
        Translate("--mtime expects @SECONDS or a date as YYYY-MM-DD[ HH:MM[:SS]][Z], not \"%s\""),
        text));
  }
  return *seconds;
}

std::optional<std::int64_t> LatestStoredTime(const std::optional<std::string>& mtime) {
  if (mtime) return ParseTimeOption(*mtime);
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return std::nullopt;
  const auto seconds = Seconds(epoch);
  if (!seconds) {
    throw UsageError(Format(
        Translate("SOURCE_DATE_EPOCH must be a number of seconds since 1970, not \"%s\""), epoch));
  }
  return *seconds;
}

}  // namespace quillspan::packer
