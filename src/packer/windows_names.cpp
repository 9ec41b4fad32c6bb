/*
 * Judges a name by its last character, then by each byte, then by the part before its first dot,
 * which is upper-cased so that "nul" and "NUL" compare alike.
 */
#include "windows_names.h"

#include <string>

namespace quillspan::packer {
namespace {

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

bool WindowsAcceptsName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  // Unsigned, because UTF-8 bytes from 0x80 up could be negative as plain char and would then fall
  // below 0x20.
  for (unsigned char c : name) {
    if (c < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  // A device name stays a device name with any extension: "nul.txt" is NUL.
  const std::string stem = AsciiUpper(name.substr(0, name.find('.')));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices) {
    if (stem == device) return false;
  }
  // "com1.log" has the stem "COM1" and is refused; "COM0" and "COM10" pass.
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
      stem[3] <= '9') {
    return false;
  }
  return true;
}

}  // namespace quillspan::packer
