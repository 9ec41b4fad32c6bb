#include "case_key.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

namespace quillspan::packer {

#ifdef _WIN32

std::string CaseKey(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  // The key only has to compare equal; UTF-16 units as bytes will do.
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

#else

namespace {
// Names were already checked to be valid UTF-8 (they were encoded for the package); a
// malformed byte is taken as a character of its own.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3   ? lead & 0x07
               : extra == 2 ? lead & 0x0F
               : extra == 1 ? lead & 0x1F
                            : lead;
  while (extra-- > 0 && i < text.size())
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return c;
}

locale_t UnicodeCType() {
  // C.UTF-8 carries Unicode's case mappings whatever the user's locale is.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}
}  // namespace

std::string CaseKey(std::string_view utf8) {
  const locale_t locale = UnicodeCType();
  std::string key;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    if (locale) {
      c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    } else if (c >= U'a' && c <= U'z') {
      c -= U'a' - U'A';
    }
    key.append(reinterpret_cast<const char*>(&c), sizeof c);
  }
  return key;
}

#endif

}  // namespace quillspan::packer
