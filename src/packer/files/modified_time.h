#pragma once
// The package's MS-DOS times (local time) as the seconds since 1970 (UTC) that a file's
// modification time is set from.
#include <cstdint>
#include <optional>

namespace quillspan::packer {

class ModifiedTimes {
 public:
  // Nothing when the local time does not exist or cannot be converted.
  std::optional<std::int64_t> UnixSeconds(std::int32_t dosTime);

 private:
  // Most files of a package share a few times, and mktime reads the time zone each call.
  std::int32_t lastDosTime_ = 0;
  std::optional<std::int64_t> last_;
  bool haveLast_ = false;
};

}  // namespace quillspan::packer
