#include "packer/i18n/amounts_for_people.h"

#include "package/dos_time.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

std::string TwoDigits(int n) { return std::string{char('0' + n / 10 % 10), char('0' + n % 10)}; }

// value / 10 with its one decimal, through the language's decimal mark.
std::string Tenths(std::uint64_t tenths, const char* pattern) {
  return Format(Translate(pattern), tenths / 10, tenths % 10);
}

}  // namespace

std::string SizeForPeople(std::uint64_t bytes) {
  if (bytes < 1024) return Format(TranslatePlural("%s byte", "%s bytes", bytes), bytes);
  // TRANSLATORS: a size with one decimal: the whole part, then the tenths; put the
  // language's decimal mark between them.
  // Units of 1,024 bytes, named as IEC 80000-13 names them, so that nobody takes them for
  // the decimal ones a disk's maker counts in.
  static const char* const kUnits[] = {N_("%1$s.%2$s KiB"), N_("%1$s.%2$s MiB"),
                                       N_("%1$s.%2$s GiB"), N_("%1$s.%2$s TiB")};
  // Rounded to the nearest tenth; a figure that rounds to 1024 goes up a unit.
  const auto tenthsIn = [bytes](long double unit) {
    return static_cast<std::uint64_t>(static_cast<long double>(bytes) * 10 / unit + 0.5L);
  };
  long double unit = 1024;
  std::size_t index = 0;
  while (index + 1 < std::size(kUnits) && tenthsIn(unit) >= 10240) unit *= 1024, ++index;
  return Tenths(tenthsIn(unit), kUnits[index]);
}

std::string ShareForPeople(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return "-";
  const auto tenths =
      static_cast<std::uint64_t>(static_cast<long double>(part) * 1000 / whole + 0.5L);
  // TRANSLATORS: a percentage with one decimal: the whole part, then the tenths.
  return Tenths(tenths, N_("%1$s.%2$s %%"));
}

std::string DateForPeople(std::int32_t dosTime) {
  const DosDateTime t = UnpackDosTime(dosTime);
  // TRANSLATORS: a date and time: year, month, day, hour, minute, second, each already
  // written with its digits; put them in the order and with the marks of the language
  // (ISO 8601 in English).
  return Format(Translate("%1$s-%2$s-%3$s %4$s:%5$s:%6$s"), std::to_string(t.year),
                TwoDigits(t.month), TwoDigits(t.day), TwoDigits(t.hour), TwoDigits(t.minute),
                TwoDigits(t.second));
}

}  // namespace quillspan::packer
