#include <cstdio>
#include <new>

#include "package/errors.h"
#include "packer/cli/command_line.h"
#include "packer/cli/exit_status.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/read/package_error_text.h"

namespace quillspan::packer {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

struct ReportedFailure {
  Failure failure;
  std::string message;
};

// The exception being handled, as the kind of failure it is and its one line for the user.
// Only errors of our own say what they are; anything else is a fault of ours.
ReportedFailure CurrentFailure() {
  try {
    throw;
  } catch (const PackerError& e) {
    return {e.GetFailure(), e.what()};
  } catch (const PackageError& e) {
    return {Failure::DamagedPackage, PackageFailureText(e)};
  } catch (const ReadError& e) {
    return {Failure::Input, Format(Translate("read error: %s"), Translate(e.what()))};
  } catch (const std::bad_alloc&) {
    return {Failure::Internal, Translate("out of memory")};
  } catch (const std::exception& e) {
    return {Failure::Internal, e.what()};
  }
}

// Runs a command that reads a package: every line it ends with about the package names it.
template <class Options>
int NamingPackage(const Options& options, int (*run)(const Options&)) {
  try {
    return run(options);
  } catch (...) {
    RethrowNamingPackage(options.package);
  }
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  try {
    const Command command = ParseCommandLine(args);
    return std::visit(Overloaded{
                          [](const HelpRequest& help) {
                            std::fputs(help.text.c_str(), stdout);
                            return kExitSuccess;
                          },
                          [](const PackOptions& o) { return RunPack(o); },
                          [](const ListOptions& o) { return NamingPackage(o, RunList); },
                          [](const VerifyOptions& o) { return NamingPackage(o, RunVerify); },
                          [](const ExtractOptions& o) { return NamingPackage(o, RunExtract); },
                      },
                      command);
  } catch (...) {
    const ReportedFailure failure = CurrentFailure();
    std::fflush(stdout);
    std::fprintf(stderr, "quillspan: %s\n", failure.message.c_str());
    if (failure.failure == Failure::Usage) {
      std::fprintf(stderr, "%s\n", Translate("Use \"quillspan --help\" to see the commands."));
    }
    return ExitStatusFor(failure.failure);
  }
}

}  // namespace quillspan::packer
