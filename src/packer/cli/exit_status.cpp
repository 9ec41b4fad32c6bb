/*
 * One table pairs Failure values with exit statuses and their help texts; ExitStatusFor searches
 * it and ExitStatusHelp prints it, so a changed row reaches both.
 */
#include "packer/cli/exit_status.h"

#include <iterator>

#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

struct ExitStatusRow {
  Failure failure;
  int status;
  // A second line starts with seven spaces, the width of the indent, digit and gap before the
  // first.
  const char* meaning;  // for the help, translated when shown
};

constexpr ExitStatusRow kExitStatuses[] = {
    {Failure::DamagedPackage, 1, N_("the file is not a package, or the package is damaged")},
    {Failure::Usage, 2, N_("usage error: the command line is wrong")},
    {Failure::Input, 3,
     N_("input error: a folder or file that is missing or cannot be read, a name the\n"
        "       code page cannot hold, a package too large")},
    {Failure::Output, 4, N_("output error: the output cannot be written, a full disk")},
    {Failure::Internal, 5, N_("internal failure: out of memory")},
};

}  // namespace

int ExitStatusFor(Failure failure) {
  for (const ExitStatusRow& row : kExitStatuses) {
    if (row.failure == failure) return row.status;
  }
  // A Failure without a row gets the last row's status, 5, so Internal has to stay last.
  return std::prev(std::end(kExitStatuses))->status;
}

std::string ExitStatusHelp() {
  // Success has no row and is written ahead of the loop.
  std::string text = std::string("\n") + Translate("Exit status:") + "\n  " +
                     std::to_string(kExitSuccess) + "    " + Translate("success") + "\n";
  for (const ExitStatusRow& row : kExitStatuses) {
    text += "  " + std::to_string(row.status) + "    " + Translate(row.meaning) + "\n";
  }
  return text;
}

}  // namespace quillspan::packer
