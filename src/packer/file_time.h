#pragma once
// Modification times as the package stores them: MS-DOS dates and times in local time.
#include <cstdint>
#include <filesystem>

namespace quillspan::packer {

// The file's modification time as a local MS-DOS time (two-second steps, clamped to
// 1980-2107). Throws PackerError when it cannot be read.
std::int32_t DosTimeOfFile(const std::filesystem::path& path);

// Sets the file's modification time from a local MS-DOS time; other times stay.
// Returns false when the time could not be set.
bool SetFileDosTime(const std::filesystem::path& path, std::int32_t age);

}  // namespace quillspan::packer
