#pragma once
// Numbers and dates as the user's locale writes them.
#include <cstdint>
#include <string>

namespace quillspan::win {

// value with `decimals` digits after the user's decimal separator (rounded to nearest,
// halves away from zero) and the user's thousands separator every three digits: the
// "%.0n" and "%.1n" of the screens.
std::wstring FormatNumber(double value, int decimals);

// An MS-DOS date and time as "dd/mm/yy - hh:nn:ss", where "/" and ":" are the user's date
// and time separators. The fields are written as packed, whether or not they make a date.
std::wstring FormatDosDateTime(std::int32_t dosTime);

}  // namespace quillspan::win
