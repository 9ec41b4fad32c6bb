#pragma once
// The exit statuses of quillspan, one per kind of failure. Scripts test them, so a number
// never changes its meaning; the help lists them from the same table.
#include <string>

#include "packer/i18n/packer_error.h"

namespace quillspan::packer {

inline constexpr int kExitSuccess = 0;

int ExitStatusFor(Failure failure);

// "Exit status:" and one line per status, for the end of every help text.
std::string ExitStatusHelp();

}  // namespace quillspan::packer
