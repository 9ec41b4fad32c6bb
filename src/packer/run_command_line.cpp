#include <cstdio>
#include <new>

#include "commands.h"
#include "package/errors.h"
#include "package_error_text.h"
#include "packer_error.h"

namespace quillspan::packer {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

int Report(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "quillspan: %s\n", message.c_str());
  return 1;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  try {
    const Command command = ParseCommandLine(args);
    return std::visit(Overloaded{
                          [](const HelpRequest& help) {
                            std::fputs(help.text.c_str(), stdout);
                            return 0;
                          },
                          [](const PackOptions& o) { return RunPack(o); },
                          [](const ListOptions& o) { return RunList(o); },
                          [](const VerifyOptions& o) { return RunVerify(o); },
                          [](const ExtractOptions& o) { return RunExtract(o); },
                      },
                      command);
  } catch (const UsageError& e) {
    Report(e.what());
    std::fputs("Use \"quillspan --help\" para ver os comandos.\n", stderr);
    return 2;
  } catch (const PackerError& e) {
    return Report(e.what());
  } catch (const PackageError& e) {
    return Report("o pacote está danificado: " + PackageErrorText(e));
  } catch (const ReadError& e) {
    return Report(std::string("erro de leitura: ") + e.what());
  } catch (const std::bad_alloc&) {
    return Report("memória insuficiente");
  } catch (const std::exception& e) {
    return Report(e.what());
  }
}

}  // namespace quillspan::packer
