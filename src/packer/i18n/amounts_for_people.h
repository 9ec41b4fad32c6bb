#pragma once
// Sizes, shares and dates as a person reads them in the user's language: "240.5 MiB",
// "39.8 %", "2021-05-17 13:45:30" (dd/mm/yyyy in Portuguese). Scripts read the exact
// figures from --json instead.
#include <cstdint>
#include <string>

namespace quillspan::packer {

// Bytes in the largest unit of 1,024 that keeps the figure at 1 or more, with one decimal
// ("512 bytes", "1.0 KiB", "240.5 MiB", "3.2 GiB").
std::string SizeForPeople(std::uint64_t bytes);

// part of whole as a percentage with one decimal ("39.8 %"); "-" when whole is 0.
std::string ShareForPeople(std::uint64_t part, std::uint64_t whole);

// An MS-DOS date and time, in the order the language writes dates.
std::string DateForPeople(std::int32_t dosTime);

}  // namespace quillspan::packer
