// Journeys through runs that do not finish: whatever stops them, the destination holds
// again what it held before, the files the run replaced included.
#include "journey_support.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "win/file_system.h"

namespace quillspan::e2e {
namespace {

using test::Exists;

PackOptions Options(int level = 9) {
  PackOptions options;
  options.title = L"Pacote desfeito";
  options.level = level;
  return options;
}

class UndoJourney : public Journey {
 protected:
  // The user's config.ini, read-only, with a time of its own: what must come back whole.
  std::wstring MakeUsersFile(const std::wstring& destination) {
    MakeTree(destination, {{L"config.ini", "configuração do usuário"}}, FileAge::Old);
    const std::wstring config = destination + L"\\config.ini";
    EXPECT_TRUE(SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_READONLY));
    usersTime_ = win::LastWriteDosTime(config);
    usersAttributes_ = test::Attributes(config);
    return config;
  }
  void ExpectUsersFileBack(const std::wstring& destination) {
    const std::wstring config = destination + L"\\config.ini";
    EXPECT_EQ(test::FolderNames(destination), std::vector<std::wstring>{L"config.ini"});
    ExpectContent(config, "configuração do usuário");
    EXPECT_EQ(win::LastWriteDosTime(config), usersTime_);
    EXPECT_EQ(test::Attributes(config), usersAttributes_);
    SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // Extracts into destination, which holds the user's file, and answers "Sim" to replace it.
  void ExtractReplacing(const StubRun& run, const std::wstring& destination) {
    ASSERT_TRUE(run.Main());
    ExtractTo(run, destination);
    ASSERT_TRUE(run.Expect(5, destination, IDYES));
    HWND prompt = run.WaitForWindow(L"TfmToAll");
    ASSERT_TRUE(prompt);
    Click(prompt, OverwritePrompt::kConfirmButton);
  }

 private:
  std::optional<std::int32_t> usersTime_;
  DWORD usersAttributes_ = 0;
};

TEST_F(UndoJourney, ACancelAfterAReplacementPutsTheUsersFileBack) {
  const std::wstring package =
      PackTree({{L"config.ini", "nova"}, {L"grande.bin", NoiseBytes(64 << 20, 9)}}, Options(1));
  const std::wstring destination = temp / L"destino";
  MakeUsersFile(destination);
  StubRun run(package);
  ASSERT_NO_FATAL_FAILURE(ExtractReplacing(run, destination));
  HWND progress = run.WaitForWindow(L"TfmZStatus");
  ASSERT_TRUE(progress);
  // The replacement is whole and the next body on its way.
  ASSERT_TRUE(WaitUntilWritten(destination + L"\\grande.bin", 1 << 20));
  Click(progress, ProgressWindow::kCancelButton);
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  ExpectUsersFileBack(destination);
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

// A run killed while its next body is on its way never puts back the file it replaced: the
// user's file is left beside its target, visible, under a name that says what it is. The
// next run of the package replaces what the killed one wrote and leaves the user's file
// where it is.
TEST_F(UndoJourney, AKilledRunLeavesTheUsersFileWhereTheyFindIt) {
  const std::wstring package =
      PackTree({{L"config.ini", "nova"}, {L"grande.bin", NoiseBytes(64 << 20, 9)}}, Options(1));
  const std::wstring destination = temp / L"destino";
  MakeUsersFile(destination);
  const std::wstring kept = destination + L"\\config.ini.quillspan-original";
  {
    StubRun run(package);
    ASSERT_NO_FATAL_FAILURE(ExtractReplacing(run, destination));
    ASSERT_TRUE(WaitUntilWritten(destination + L"\\grande.bin", 1 << 20));
    run.Kill();
    ASSERT_FALSE(run.Running());
  }
  // Killed in the middle of the body, before the run could end either way.
  WIN32_FILE_ATTRIBUTE_DATA partial;
  ASSERT_TRUE(GetFileAttributesExW((destination + L"\\grande.bin").c_str(),
                                   GetFileExInfoStandard, &partial));
  EXPECT_TRUE(partial.nFileSizeHigh == 0 && partial.nFileSizeLow < (64u << 20));
  EXPECT_EQ(test::FolderNames(destination),
            (std::vector<std::wstring>{L"config.ini", L"config.ini.quillspan-original",
                                       L"grande.bin"}));
  ExpectContent(destination + L"\\config.ini", "nova");
  ExpectContent(kept, "configura\u00e7\u00e3o do usu\u00e1rio");
  EXPECT_EQ(test::Attributes(kept) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);

  StubRun again(package);
  ASSERT_TRUE(again.Main());
  ExtractTo(again, destination);
  ASSERT_TRUE(again.Expect(5, destination, IDYES));
  for (int asked = 0; asked < 2; ++asked) {  // config.ini, then the partial grande.bin
    HWND prompt = again.WaitForWindow(L"TfmToAll");
    ASSERT_TRUE(prompt);
    Click(prompt, OverwritePrompt::kConfirmButton);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(prompt); }));
  }
  ASSERT_TRUE(again.Expect(33, L"Pacote desfeito", IDOK));
  // No program to start: the package ends after its success.
  EXPECT_TRUE(again.WaitForExit());
  EXPECT_EQ(test::FolderNames(destination),
            (std::vector<std::wstring>{L"config.ini", L"config.ini.quillspan-original",
                                       L"grande.bin"}));
  ExpectContent(kept, "configura\u00e7\u00e3o do usu\u00e1rio");
}

TEST_F(UndoJourney, AWrongCheckValuePutsTheUsersFileBack) {
  const std::wstring package =
      PackTree({{L"config.ini", "nova"}, {L"leia-me.txt", "leia"}}, Options());
  BreakCheckValue(package);
  const std::wstring destination = temp / L"destino";
  MakeUsersFile(destination);
  StubRun run(package);
  ASSERT_NO_FATAL_FAILURE(ExtractReplacing(run, destination));
  ASSERT_TRUE(run.Expect(14, L"", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  ExpectUsersFileBack(destination);
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

// "..\" in the typed destination makes no folder of its own, and the undo leaves the
// user's folder that the path passes through.
TEST_F(UndoJourney, ADestinationTypedWithDotDotUndoesOnlyWhatItMade) {
  const std::wstring package = PackTree({{L"a.txt", "a"}}, Options());
  BreakCheckValue(package);
  MakeTree(temp / L"vazia", {{L"da-usuaria.txt", "fica"}});
  const std::wstring typed = temp / L"novo1\\..\\vazia\\novo2";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, typed);
  ASSERT_TRUE(run.Expect(12, typed, IDYES));
  ASSERT_TRUE(run.Expect(14, L"", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_FALSE(Exists(temp / L"novo1"));
  EXPECT_EQ(test::FolderNames(temp / L"vazia"), std::vector<std::wstring>{L"da-usuaria.txt"});
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

// A catalogue folder that cannot be made after two that could: message 13, and neither
// they nor the destination the run created are left.
TEST_F(UndoJourney, AFolderThatFailsTakesBackTheFoldersBeforeIt) {
  const std::wstring package = temp / L"pastas.exe";
  AssembleRecords(package, "Pastas",
                  {{true, L"a\\", ""},
                   {false, L"a.txt", "a"},
                   {true, L"b\\", ""},
                   {true, L"b\\LPT1\\", ""},
                   {false, L"x.txt", "x"}});
  const std::wstring destination = temp / L"destino";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  ASSERT_TRUE(run.Expect(13, destination + L"\\b\\LPT1", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  EXPECT_FALSE(Exists(destination));
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

}  // namespace
}  // namespace quillspan::e2e
