#pragma once
// The terminal the packer runs in: arguments in UTF-8, UTF-8 output, whether stderr is a
// terminal worth drawing a progress bar on.
#include <string>
#include <vector>

namespace quillspan::packer {

// On Windows the arguments come from the wide command line, not the ANSI argv.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
void UseUtf8Output();
bool StderrIsTerminal();

}  // namespace quillspan::packer
