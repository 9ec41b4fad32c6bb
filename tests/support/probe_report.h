#pragma once
// The probe program of the launch tests (tests/launch/launch_probe.c): what it reports
// (its command line and its current folder, UTF-16 with a line feed between them), the
// event that holds it running, and the clean-up of the folders it ran from.
#include <windows.h>

#include <string>
#include <utility>

#include "support/modal_driver.h"
#include "test_folder.h"
#include "win/handle.h"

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

// Holds the probes this program starts (directly or through a package) running while it
// exists: they wait for an event named after this process.
class ProbeHold {
 public:
  ProbeHold() {
    const std::wstring name = L"QuillspanProbeHold-" + std::to_wstring(GetCurrentProcessId());
    event_.reset(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_HOLD", name.c_str());
  }
  ~ProbeHold() {
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_HOLD", nullptr);
    Release();
  }
  ProbeHold(const ProbeHold&) = delete;
  ProbeHold& operator=(const ProbeHold&) = delete;
  void Release() { SetEvent(event_.get()); }

 private:
  win::UniqueKernelHandle event_;
};

// Removes a folder once no probe runs from it any more: a running program's file and its
// current folder cannot be deleted.
inline void RemoveWhenProbesEnd(const std::wstring& folder) {
  for (int attempt = 0; attempt < 100 && test::Exists(folder); ++attempt) {
    test::RemoveTree(folder);
    if (test::Exists(folder)) Sleep(50);
  }
}

// A test folder for probes: declared before the ProbeHold of a test, it is removed after
// the hold has let the probes go.
class ProbeFolder : public test::TestFolder {
 public:
  ~ProbeFolder() { RemoveWhenProbesEnd(Path()); }
};

}  // namespace quillspan::testing
