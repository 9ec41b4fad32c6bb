#pragma once
// The latest time a package stores, for builds that must give the same bytes on every
// machine and checkout: --mtime TIME, or else the SOURCE_DATE_EPOCH of the environment
// (https://reproducible-builds.org/specs/source-date-epoch/). Later file times are stored
// as this one.
#include <cstdint>
#include <optional>
#include <string>

namespace quillspan::packer {

// Seconds since 1970-01-01 00:00 UTC; nothing when neither is set. --mtime takes "@SECONDS"
// (as SOURCE_DATE_EPOCH's digits), or a date "YYYY-MM-DD", optionally with "HH:MM" or
// "HH:MM:SS" after a blank or a "T", in local time, or in UTC with a final "Z". Throws
// UsageError for a text it cannot read, from either.
std::optional<std::int64_t> LatestStoredTime(const std::optional<std::string>& mtime);

// The same reading of one --mtime text, for tests.
std::int64_t ParseTimeOption(const std::string& text);

}  // namespace quillspan::packer
