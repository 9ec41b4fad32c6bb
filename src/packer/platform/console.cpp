#include "packer/platform/console.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h first.
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <memory>

namespace quillspan::packer {

#ifdef _WIN32
namespace {
std::string Utf8FromWide(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}
}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
  int count = 0;
  auto freeArgs = [](wchar_t** p) { LocalFree(p); };
  std::unique_ptr<wchar_t*, decltype(freeArgs)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                     freeArgs);
  std::vector<std::string> args;
  for (int i = 0; wide && i < count; ++i) args.push_back(Utf8FromWide(wide.get()[i]));
  return args;
}

void UseUtf8Output() { SetConsoleOutputCP(CP_UTF8); }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Output() {}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }
#endif

}  // namespace quillspan::packer
