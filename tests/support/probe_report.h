#pragma once
// What the probe program (tests/launch/launch_probe.c) reports: its command line and its
// current folder, written as UTF-16 with a line feed between them.
#include <windows.h>

#include <string>
#include <utility>

#include "support/modal_driver.h"
#include "test_folder.h"

namespace quillspan::testing {

// Waits (handling messages) until the report at path is complete; empty texts when it
// never is.
inline std::pair<std::wstring, std::wstring> ReadProbeReport(const std::wstring& path) {
  std::wstring text;
  PumpUntil([&] {
    if (!test::Exists(path)) return false;
    try {
      const std::string bytes = test::ReadFileBytes(path);
      text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    } catch (...) {
      return false;  // still being written
    }
    return text.find(L'\n') != std::wstring::npos;
  });
  const std::size_t split = text.find(L'\n');
  if (split == std::wstring::npos) return {};
  return {text.substr(0, split), text.substr(split + 1)};
}

}  // namespace quillspan::testing
