#pragma once
// What every journey needs: a temporary place, a package made in it, a run of the
// package, and checks of the files on disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "package_maker.h"
#include "stub_driver.h"
#include "test_folder.h"
#include "ui/main_window.h"

namespace quillspan::e2e {

class Journey : public ::testing::Test {
 protected:
  // The folder to pack, made of files; the package lands next to it.
  std::wstring PackTree(const std::vector<TreeFile>& files, const PackOptions& options,
                        const std::wstring& name = L"pacote");
  // The main window's control, by id.
  HWND Control(const StubRun& run, int id) const { return GetDlgItem(run.Main(), id); }
  // Presses "&Extrair!" after typing destination into the selection box.
  void ExtractTo(const StubRun& run, const std::wstring& destination);
  // The extract action is over and the window takes input again.
  bool WaitForIdle(const StubRun& run);

  test::TestFolder temp;
};

// The file holds bytes and carries the stored time of its source.
void ExpectExtracted(const std::wstring& path, const std::wstring& source);
void ExpectContent(const std::wstring& path, const std::string& bytes);
// Waits until the run has written more than bytes of the file at path: its body is on its
// way, and a cancel now comes in the middle of it.
bool WaitUntilWritten(const std::wstring& path, std::uint64_t bytes);
std::wstring Utf8(const char* text);

}  // namespace quillspan::e2e
