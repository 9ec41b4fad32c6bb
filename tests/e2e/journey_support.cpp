/*
 * Takes a test from a list of files to a package, through the running stub's main window, to
 * checks on what was extracted. The helpers share the fixture's temporary folder, and waiting is
 * done by polling a condition, so a test packs first, starts the run, and only then types, clicks
 * and waits.
 */
#include "journey_support.h"

#include "win/file_system.h"
#include "win/text.h"

namespace quillspan::e2e {

std::wstring Journey::PackTree(const std::vector<TreeFile>& files, const PackOptions& options,
                               const std::wstring& name) {
  const std::wstring folder = temp / (name + L"-origem");
  MakeTree(folder, files);
  const std::wstring package = temp / (name + L".exe");
  Pack(folder, package, options);
  return package;
}

void Journey::ExtractTo(const StubRun& run, const std::wstring& destination) {
  TypeInto(Control(run, MainWindow::kSelectionEdit), destination);
  Click(run.Main(), MainWindow::kExtractButton);
}

bool Journey::WaitForIdle(const StubRun& run) {
  return WaitUntil(
      [&] { return IsWindowEnabled(Control(run, MainWindow::kExtractButton)) != FALSE; });
}

void ExpectContent(const std::wstring& path, const std::string& bytes) {
  // A missing file ends only this function: ExpectExtracted still goes on to compare the times.
  ASSERT_TRUE(test::Exists(path)) << win::WideToUtf8(path);
  EXPECT_TRUE(test::ReadFileBytes(path) == bytes) << win::WideToUtf8(path);
}

void ExpectExtracted(const std::wstring& path, const std::wstring& source) {
  ExpectContent(path, test::ReadFileBytes(source));
  EXPECT_EQ(win::LastWriteDosTime(path), win::LastWriteDosTime(source)) << win::WideToUtf8(path);
}

std::wstring Utf8(const char* text) { return win::Utf8ToWide(text); }

bool WaitUntilWritten(const std::wstring& path, std::uint64_t bytes) {
  return WaitUntil([&] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Joins the two halves into 64 bits, so sizes past 4 GiB compare correctly: high 1 and low 5
    // give 4294967301. A file not there yet fails the call and simply means another poll.
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           ((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > bytes;
  });
}

}  // namespace quillspan::e2e
