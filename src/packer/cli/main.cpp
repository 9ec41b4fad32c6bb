// quillspan: makes, lists, verifies and extracts self-extracting packages.
#include "packer/cli/command_line.h"
#include "packer/i18n/translation.h"
#include "packer/platform/console.h"

int main(int argc, char** argv) {
  using namespace quillspan::packer;
  StartTranslation();
  UseUtf8Output();
  std::vector<std::string> args = Utf8Arguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());
  return RunCommandLine(args);
}
