#pragma once
// Windows looks up names without regard to case: "Leia.txt" and "leia.TXT" are one file
// there, so one folder of a package must not hold both.
#include <string>
#include <string_view>

namespace quillspan::packer {

// A key equal for two UTF-8 names exactly when Windows would take them for the same name
// (simple upper-casing of every character, as the file system does).
std::string CaseKey(std::string_view utf8);

}  // namespace quillspan::packer
