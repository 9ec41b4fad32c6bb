#pragma once
// The four subcommands. Each returns the exit status, prints its results on stdout and
// throws PackerError (or a package error) for the caller to report.
#include "command_line.h"

namespace quillspan::packer {

int RunPack(const PackOptions& options);
int RunList(const ListOptions& options);
int RunVerify(const VerifyOptions& options);
int RunExtract(const ExtractOptions& options);

// The whole program: parses args (without the program name), runs the command, reports
// failures on stderr as one line, and returns the exit status of exit_status.h.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace quillspan::packer
