#pragma once
#include <string_view>

namespace quillspan::packer {

// Names Windows cannot create or silently changes: reserved characters, control
// characters, a trailing dot or blank (dropped by Windows, so "a." would land on "a"),
// device names (CON, NUL, COM1, ...), which no file can take.
bool WindowsAcceptsName(std::string_view utf8);

}  // namespace quillspan::packer
