#pragma once
// The command line of quillspan: one subcommand and its options.
#include <string>
#include <variant>
#include <vector>

#include "packer/commands/commands.h"

namespace quillspan::packer {

// --help, for the program or for one subcommand: the text to print.
struct HelpRequest {
  std::string text;
};

using Command = std::variant<HelpRequest, PackOptions, ListOptions, VerifyOptions, ExtractOptions>;

// args without the program name. Throws UsageError.
Command ParseCommandLine(const std::vector<std::string>& args);

// The whole program: parses args (without the program name), runs the command, reports
// failures on stderr as one line, and returns the exit status of exit_status.h.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace quillspan::packer
