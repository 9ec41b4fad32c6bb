#pragma once
// The one rule for the names a package may hold. A package is outside input: a folder path
// or file name that Windows would take for something else than a plain file or folder
// under the destination (a parent, a drive, a device, a stream) or would quietly change (a
// trailing dot or blank) is refused by every reader, the stub and the packer's extract,
// before anything is created for it, and the packer never writes one.
//
// The rule judges decoded text: UTF-16 (wchar_t, char16_t) in the stub, UTF-8 (char) in the
// packer, which decodes the package's code page first. Judging decoded text keeps the
// second byte of a double-byte character from passing for a backslash.
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace quillspan {

// A file name is one component; a folder path is components separated by backslashes or
// slashes (Windows takes both), relative to the destination root, may be empty (the root)
// and may end in one backslash.
enum class CatalogueText { FileName, FolderPath };

namespace safe_names_detail {

template <class Char>
bool IsPathSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <class Char>
Char AsciiUpper(Char c) {
  return (c >= Char('a') && c <= Char('z')) ? Char(c - Char('a') + Char('A')) : c;
}

template <class Char>
bool EqualsAsciiUpper(std::basic_string_view<Char> text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiUpper(text[i]) != Char(static_cast<unsigned char>(upper[i]))) return false;
  }
  return true;
}

// ¹ ² ³ (U+00B9, U+00B2, U+00B3): Windows takes COM¹ and LPT¹ for devices too.
template <class Char>
bool IsSuperscriptDigit(std::basic_string_view<Char> text) {
  if constexpr (sizeof(Char) == 1) {
    return text.size() == 2 && static_cast<unsigned char>(text[0]) == 0xC2 &&
           (static_cast<unsigned char>(text[1]) == 0xB9 ||
            static_cast<unsigned char>(text[1]) == 0xB2 ||
            static_cast<unsigned char>(text[1]) == 0xB3);
  } else {
    return text.size() == 1 &&
           (text[0] == Char(0xB9) || text[0] == Char(0xB2) || text[0] == Char(0xB3));
  }
}

// CON, PRN, AUX, NUL, COM0-9, COM¹-³, LPT0-9, LPT¹-³, CONIN$, CONOUT$, in any case. Windows
// finds the device in the part before the first dot with trailing blanks dropped, so
// "nul.txt" and "CON .txt" open the device as well.
template <class Char>
bool IsDeviceName(std::basic_string_view<Char> name) {
  std::basic_string_view<Char> stem = name.substr(0, name.find(Char('.')));
  while (!stem.empty() && stem.back() == Char(' ')) stem.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (EqualsAsciiUpper(stem, device)) return true;
  }
  if (stem.size() < 4) return false;
  const std::basic_string_view<Char> prefix = stem.substr(0, 3);
  if (!EqualsAsciiUpper(prefix, "COM") && !EqualsAsciiUpper(prefix, "LPT")) return false;
  const std::basic_string_view<Char> number = stem.substr(3);
  return (number.size() == 1 && number[0] >= Char('0') && number[0] <= Char('9')) ||
         IsSuperscriptDigit(number);
}

// Length in UTF-16 code units, the unit of Windows' 255-character limit on a component.
template <class Char>
std::size_t Utf16Length(std::basic_string_view<Char> text) {
  if constexpr (sizeof(Char) == 1) {
    std::size_t units = 0;
    for (Char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;  // a lead byte or ASCII
    }
    return units;
  } else {
    return text.size();
  }
}

inline constexpr std::size_t kMaxComponentLength = 255;

template <class Char>
bool IsSafeComponent(std::basic_string_view<Char> part) {
  if (part.empty() || Utf16Length(part) > kMaxComponentLength) return false;
  // Windows drops trailing dots and blanks, so "a." would land on "a", and ". ." or ".. "
  // on "." or "..": this refuses every component of dots and blanks alone as well.
  if (part.back() == Char('.') || part.back() == Char(' ')) return false;
  for (Char c : part) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    if (code < 0x20 || IsPathSeparator(c)) return false;
    if (code < 0x80 &&
        std::string_view("<>:\"|?*").find(static_cast<char>(code)) != std::string_view::npos) {
      return false;
    }
  }
  return !IsDeviceName(part);
}

}  // namespace safe_names_detail

// True when text, a file name or a folder path as `kind` says, names a plain file or folder
// under the destination root and nothing else. Refused: empty names and components ("a\\b"
// has one; the empty folder path, the root, is fine, and so is one trailing backslash of a
// folder path), "." and "..", anything absolute or on a drive or device ("\x", "C:", "C:x",
// "\\server\share", "\\?\", "\??\"), a colon anywhere (also an alternate data stream),
// reserved device names, a trailing dot or blank, control characters, < > " | ? *, a
// separator inside a file name, and components over 255 characters.
template <class Char>
bool IsSafeCatalogueText(std::basic_string_view<Char> text, CatalogueText kind) {
  using namespace safe_names_detail;
  if (kind == CatalogueText::FileName) return IsSafeComponent(text);
  if (text.empty()) return true;
  if (text.back() == Char('\\')) text.remove_suffix(1);
  // A leading separator makes the path absolute ("\x"), a share or a device ("\\?\");
  // after one trailing backslash is dropped, an empty rest is an empty component.
  if (text.empty() || IsPathSeparator(text.front())) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsPathSeparator(text[i])) continue;
    if (!IsSafeComponent(text.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

// The same rule in the two shapes the readers ask it in.
template <class Char>
bool IsSafeFileName(std::basic_string_view<Char> name) {
  return IsSafeCatalogueText(name, CatalogueText::FileName);
}

template <class Char>
bool IsSafeFolderPath(std::basic_string_view<Char> path) {
  return IsSafeCatalogueText(path, CatalogueText::FolderPath);
}

}  // namespace quillspan
