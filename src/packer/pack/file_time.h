#pragma once
// Modification times as the package stores them: MS-DOS dates and times in local time.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillspan::packer {

// The file's modification time as a local MS-DOS time (two-second steps, clamped to
// 1980-2107). A time later than latest (seconds since 1970-01-01 UTC) is taken as latest,
// as tar --clamp-mtime does, so that a build's fresh checkout gives the same package.
// Throws PackerError when it cannot be read.
std::int32_t DosTimeOfFile(const std::filesystem::path& path,
                           std::optional<std::int64_t> latest = std::nullopt);

// Sets the file's modification time from a local MS-DOS time; other times stay.
// Returns false when the time could not be set.
bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age);

}  // namespace quillspan::packer
