/*
 * Writes numbers and packed MS-DOS times with the separators of the user's locale. FormatNumber
 * rounds and builds a plain decimal string itself and leaves only the grouping and separators to
 * GetNumberFormatW. FormatDosDateTime unpacks the bit fields and joins them in a fixed day, month,
 * year order.
 */
#include "win/locale_format.h"

#include <windows.h>

#include <cmath>

namespace quillspan::win {
namespace {

std::wstring LocaleText(LCTYPE type, const wchar_t* fallback) {
  wchar_t buffer[16];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 16);
  // The count includes the terminator, so 0 is a failure and 1 an empty setting; both give the
  // fallback.
  return n > 1 ? std::wstring(buffer, static_cast<std::size_t>(n - 1)) : std::wstring(fallback);
}

std::wstring Digits(std::uint64_t value) {
  std::wstring digits;
  // The body runs at least once, so zero becomes "0" and not an empty string.
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

std::wstring TwoDigits(unsigned value) {
  return {static_cast<wchar_t>(L'0' + value / 10 % 10), static_cast<wchar_t>(L'0' + value % 10)};
}

}  // namespace

std::wstring FormatNumber(double value, int decimals) {
  // Rounded here, so the text handed to GetNumberFormatW has exactly `decimals` digits
  // and its own rounding never comes into play.
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = value < 0;
  const auto scaled = static_cast<std::uint64_t>(std::floor(std::fabs(value) * scale + 0.5));
  std::wstring plain = Digits(scaled);
  if (decimals > 0) {
    if (plain.size() <= static_cast<std::size_t>(decimals)) {
      // Guarantees a digit before the point: 0.25 with one decimal scales to 3, is padded to "03"
      // and becomes "0.3".
      plain.insert(0, static_cast<std::size_t>(decimals) + 1 - plain.size(), L'0');
    }
    plain.insert(plain.size() - static_cast<std::size_t>(decimals), 1, L'.');
  }
  // A value that rounds to zero loses its sign: -0.04 with one decimal gives "0.0".
  if (negative && scaled != 0) plain.insert(0, 1, L'-');

  std::wstring decimal = LocaleText(LOCALE_SDECIMAL, L".");
  std::wstring thousand = LocaleText(LOCALE_STHOUSAND, L",");
  NUMBERFMTW format{};
  format.NumDigits = static_cast<UINT>(decimals);
  format.LeadingZero = 1;
  format.Grouping = 3;
  // The structure only points into these two strings, so they must outlive the call below.
  format.lpDecimalSep = decimal.data();
  format.lpThousandSep = thousand.data();
  format.NegativeOrder = 1;  // "-1,1"
  wchar_t buffer[64];
  const int n = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, plain.c_str(), &format, buffer, 64);
  return n > 1 ? std::wstring(buffer, static_cast<std::size_t>(n - 1)) : plain;
}

std::wstring FormatDosDateTime(std::int32_t dosTime) {
  // Years from 2044 on set the top bit; unsigned shifts keep that sign from spreading.
  const auto packed = static_cast<std::uint32_t>(dosTime);
  const unsigned day = (packed >> 16) & 0x1F;
  const unsigned month = (packed >> 21) & 0x0F;
  const unsigned year = 1980 + ((packed >> 25) & 0x7F);
  const unsigned hour = (packed >> 11) & 0x1F;
  const unsigned minute = (packed >> 5) & 0x3F;
  const unsigned second = (packed & 0x1F) * 2;
  const std::wstring date = LocaleText(LOCALE_SDATE, L"/");
  const std::wstring time = LocaleText(LOCALE_STIME, L":");
  return TwoDigits(day) + date + TwoDigits(month) + date + TwoDigits(year % 100) + L" - " +
         TwoDigits(hour) + time + TwoDigits(minute) + time + TwoDigits(second);
}

}  // namespace quillspan::win
