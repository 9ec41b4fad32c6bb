// Journeys through a package made with --split: the stub reads its side files from its own
// folder, and one that is missing, cut short or changed ends the run before its bytes are
// used, named in a message, with the run's folders removed again.
#include <functional>

#include "journey_support.h"
#include "win/file_system.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

using test::Exists;

const wchar_t kTitle[] = L"Pacote em partes";

class SideFileJourney : public Journey {
 protected:
  // 3 MB that do not compress and a small file after them, split at 1 MiB: the package
  // file and three side files.
  std::wstring PackInParts() {
    PackOptions options;
    options.title = kTitle;
    options.level = 1;
    options.split = L"1M";
    files_ = {{L"grande.bin", NoiseBytes(3 << 20, 7)}, {L"dados\\fim.txt", "fim"}};
    const std::wstring package = PackTree(files_, options);
    for (const wchar_t* side : {L"pacote.001", L"pacote.002", L"pacote.003"}) {
      EXPECT_TRUE(Exists(temp / side)) << win::WideToUtf8(side);
    }
    EXPECT_FALSE(Exists(temp / L"pacote.004"));
    return package;
  }
  std::vector<TreeFile> files_;
};

TEST_F(SideFileJourney, ASetOfSideFilesExtractsWhole) {
  const std::wstring package = PackInParts();
  const std::wstring destination = temp / L"destino";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  EXPECT_TRUE(run.WaitForExit());
  for (const TreeFile& file : files_) ExpectContent(destination + L"\\" + file.path, file.bytes);
}

TEST_F(SideFileJourney, ABadSideFileIsNamedAndTheRunUndone) {
  const std::wstring package = PackInParts();
  const std::wstring side = temp / L"pacote.002";
  const std::string whole = test::ReadFileBytes(side);
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"removed", [&] { DeleteFileW(side.c_str()); }},
      {"cut short", [&] { test::WriteFileBytes(side, whole.substr(0, whole.size() - 1)); }},
      {"one byte changed",
       [&] {
         std::string changed = whole;
         changed[1000] = static_cast<char>(changed[1000] ^ 0x01);
         test::WriteFileBytes(side, changed);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    const std::wstring destination = temp / L"destino";
    StubRun run(package);
    ASSERT_TRUE(run.Main());
    ExtractTo(run, destination);
    ASSERT_TRUE(run.Expect(12, destination, IDYES));
    ASSERT_TRUE(run.Expect(36, side, IDOK));
    ASSERT_TRUE(WaitForIdle(run));
    EXPECT_TRUE(run.NoMessageBoxFor(500));
    EXPECT_FALSE(run.FindWindowOfClass(L"TfmZStatus"));
    // The run made the destination and its folder: both are gone again, nothing written.
    EXPECT_FALSE(Exists(destination));
    Click(run.Main(), MainWindow::kCancelButton);
    EXPECT_TRUE(run.WaitForExit());
    test::WriteFileBytes(side, whole);
  }
}

}  // namespace
}  // namespace quillspan::e2e
