#pragma once
// Modification times as the package stores them: MS-DOS dates and times in local time.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillspan::packer {

// The file's modification time as a local MS-DOS time (two-second steps, clamped to
// 1980-2107). A time later than latest (seconds since 1970-01-01 UTC) is taken as latest,
// as tar --clamp-mtime does, so that a build's fresh checkout gives the same package.
// Throws PackerError when it cannot be read.
std::int32_t DosTimeOfFile(const std::filesystem::path& path,
                           std::optional<std::int64_t> latest = std::nullopt);

// The same for a modification time already read (seconds since 1970-01-01 UTC, as the
// folder scan has it). Throws PackerError naming shownPath when it has no local time.
std::int32_t DosTimeOfModification(std::int64_t modified, std::optional<std::int64_t> latest,
                                   const std::string& shownPath);

// Sets the file's modification time from a local MS-DOS time; other times stay.
// Returns false when the time could not be set.
bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age);

}  // namespace quillspan::packer
