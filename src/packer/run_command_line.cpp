#include <cstdio>
#include <new>

#include "command_line.h"
#include "exit_status.h"
#include "package/errors.h"
#include "package_error_text.h"
#include "packer_error.h"
#include "text_format.h"
#include "translation.h"

namespace quillspan::packer {
namespace {

// Joins the call operators of several lambdas in one object, so that std::visit picks by type. An
// alternative that no handler accepts fails to compile.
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
    // Rethrows the current exception to sort it by type, so this may only be called from within a
    // catch block. The first matching handler wins, hence std::exception comes last.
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
                          [](const ListOptions& o) { return RunList(o); },
                          [](const VerifyOptions& o) { return RunVerify(o); },
                          [](const ExtractOptions& o) { return RunExtract(o); },
                      },
                      command);
  } catch (...) {
    const ReportedFailure failure = CurrentFailure();
    // Pushes out what was already printed, so that it comes before the error when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "quillspan: %s\n", failure.message.c_str());
    if (failure.failure == Failure::Usage) {
      std::fprintf(stderr, "%s\n", Translate("Use \"quillspan --help\" to see the commands."));
    }
    return ExitStatusFor(failure.failure);
  }
}

}  // namespace quillspan::packer
