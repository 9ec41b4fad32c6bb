// Journeys through a package packed with --language en, from start to removal: the main
// window, the overwrite prompt, the progress window and its cancel, the numbered messages
// and the removal summary, all in English at their designed places. And a package packed
// with --language auto, which speaks the user's Windows language.
#include "journey_support.h"
#include "support/marker_entry.h"
#include "support/probe_report.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "ui/removal_summary.h"
#include "win/handle.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

using test::Exists;
using win::Language;

constexpr Language kEnglish = Language::English;
const wchar_t kTitle[] = L"Demo Setup";

PackOptions Options(const std::wstring& language, const std::wstring& run = L"", bool wait = false,
                    int level = 9) {
  PackOptions options;
  options.title = kTitle;
  options.run = run;
  options.wait = wait;
  options.level = level;
  options.language = language;
  return options;
}

// The item texts of a closed drop-down list of another process.
std::vector<std::wstring> ChoicesOf(HWND list) {
  std::vector<std::wstring> choices;
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[128] = L"";
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    choices.emplace_back(text);
  }
  return choices;
}

class EnglishJourney : public Journey {};

// A package whose language marker was damaged after packing, its entry pointing past the
// image, claiming more bytes than the image holds, or longer than any marker: the stub
// starts in the language it was built with.
TEST_F(EnglishJourney, ADamagedMarkerMeansTheBuiltLanguage) {
  const std::wstring package = PackTree({{L"a.txt", "a"}}, Options(L"en"));
  const std::string packed = test::ReadFileBytes(package);
  const struct {
    const char* name;
    std::optional<std::uint32_t> rva, size;  // nothing: the marker's own
  } entries[] = {{"past the image", 0x7fffff00, std::nullopt},
                 {"more than the image", std::nullopt, 0x7fffffff},
                 {"longer than a marker", std::nullopt, 17}};
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    const std::wstring damaged = temp / L"damaged.exe";
    test::WriteFileBytes(damaged, test::WithMarkerEntry(packed, "en", entry.rva, entry.size));
    StubRun run(damaged);
    HWND main = run.Main();
    ASSERT_TRUE(main);
    EXPECT_EQ(TextOf(main), L"Auto-Descompressor - Velmorand");
    EXPECT_TRUE(run.Running());
  }
}

TEST_F(EnglishJourney, StartUpShowsTheMainWindowInEnglish) {
  const std::wstring package = PackTree(
      {{L"setup.exe", std::string(1000000, 's')}, {L"data\\big.bin", std::string(2000000, 'd')}},
      Options(L"en", L"setup.exe", true));
  StubRun run(package);
  HWND main = run.Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(TextOf(main), L"Self-Extractor - Velmorand");
  EXPECT_EQ(TextOf(GetWindow(main, GW_OWNER)), L"Quillspan - Velmorand");
  // The numbers in the user's own format, as the Portuguese window writes them.
  EXPECT_EQ(TextOf(Control(run, MainWindow::kRequiredSpaceLabel)),
            L"Minimum space required: " + win::FormatNumber(3000000 / 1048576.0, 1) + L" MB");
  const std::wstring driveLabel = TextOf(Control(run, MainWindow::kFreeSpaceLabel));
  EXPECT_EQ(driveLabel.rfind(L"Free space on the selected drive: ", 0), 0u)
      << win::WideToUtf8(driveLabel);
  EXPECT_TRUE(driveLabel.ends_with(L" MB")) << win::WideToUtf8(driveLabel);

  const struct {
    int id, left, top;
    const wchar_t* text;  // nullptr: no text to hold
  } controls[] = {
      {MainWindow::kTitleLabel, 8, 4, L"Extract \"Demo Setup\""},
      {MainWindow::kFolderPrompt, 8, 24, L"to the following folder:"},
      {MainWindow::kFolderTree, 8, 40, nullptr},
      {MainWindow::kRequiredSpaceLabel, 12, 260, nullptr},
      {MainWindow::kFreeSpaceLabel, 12, 278, nullptr},
      {MainWindow::kSelectionCaption, 6, 298, L"Selection (you can change it):"},
      {MainWindow::kSelectionEdit, 6, 314, nullptr},
      {MainWindow::kRunProgramCheck, 6, 342, L"&Run the installation program after extracting."},
      {MainWindow::kBrandLabel, 8, 374, L"Velmorand - ZLib compression"},
      {MainWindow::kExtractButton, 240, 376, L"&Extract"},
      {MainWindow::kCancelButton, 328, 376, L"&Cancel"},
  };
  for (const auto& c : controls) {
    const RECT r = PlaceOf(Control(run, c.id));
    EXPECT_EQ(r.left, c.left) << c.id;
    EXPECT_EQ(r.top, c.top) << c.id;
    if (c.text) EXPECT_EQ(TextOf(Control(run, c.id)), c.text) << c.id;
  }
  EXPECT_EQ(SendMessageW(Control(run, MainWindow::kRunProgramCheck), BM_GETCHECK, 0, 0),
            BST_CHECKED);
  Shot(main, L"main_window_english");

  Click(main, MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(EnglishJourney, OverwriteChoicesCarryInEnglish) {
  const std::wstring package = PackTree(
      {{L"a.txt", "new a"}, {L"b.txt", "new b"}, {L"sub\\c.txt", "new c"}}, Options(L"en"));
  const std::wstring destination = temp / L"target";
  MakeTree(destination, {{L"a.txt", "old a"}, {L"sub\\c.txt", "old c"}}, FileAge::Old);
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(5, destination, IDYES, kEnglish));

  HWND prompt = run.WaitForWindow(L"TfmToAll");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(TextOf(prompt), L"Overwrite?");
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kReplaceCaption)), L"Replace this file:");
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kByCaption)), L"With this one?");
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kConfirmButton)), L"&Apply selected option");
  EXPECT_EQ(ChoicesOf(GetDlgItem(prompt, OverwritePrompt::kChoiceList)),
            (std::vector<std::wstring>{L"Yes", L"No", L"Yes to all in this folder",
                                       L"No to all in this folder", L"Yes to all", L"No to all",
                                       L"Cancel extraction"}));
  EXPECT_EQ(PlaceOf(GetDlgItem(prompt, OverwritePrompt::kConfirmButton)).left, 256);
  EXPECT_EQ(PlaceOf(GetDlgItem(prompt, OverwritePrompt::kChoiceList)).left, 4);
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kOldFileLine))
                .rfind(destination + L"\\a.txt  ", 0),
            0u);
  HWND progress = run.FindWindowOfClass(L"TfmZStatus");
  ASSERT_TRUE(progress);
  EXPECT_EQ(TextOf(progress), L"Extraction progress");
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kFileCaption)), L"Current file:");
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kFolderCaption)), L"Folder:");
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kCancelButton)), L"&Cancel");
  Shot(prompt, L"overwrite_prompt_english");
  // With the prompt moved aside, the progress window in English as well.
  SetWindowPos(prompt, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Shot(progress, L"progress_window_english");

  // "Yes to all": the file of the next folder is replaced without a question.
  SendMessageW(GetDlgItem(prompt, OverwritePrompt::kChoiceList), CB_SETCURSEL, 4, 0);
  Click(prompt, OverwritePrompt::kConfirmButton);
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK, kEnglish));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(destination + L"\\a.txt", "new a");
  ExpectContent(destination + L"\\b.txt", "new b");
  ExpectContent(destination + L"\\sub\\c.txt", "new c");
}

TEST_F(EnglishJourney, CancelInTheMiddleOfALargeFileInEnglish) {
  const std::wstring package = PackTree(
      {{L"first.txt", "first"}, {L"big.bin", NoiseBytes(64 << 20, 5)}, {L"last.txt", "last"}},
      Options(L"en", L"", false, 1));
  const std::wstring destination = temp / L"cancelled";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES, kEnglish));
  HWND progress = run.WaitForWindow(L"TfmZStatus");
  ASSERT_TRUE(progress);
  const std::wstring big = destination + L"\\big.bin";
  ASSERT_TRUE(WaitUntilWritten(big, 1 << 20));
  {
    // Held still while it is looked at, as the Portuguese journey does.
    std::optional<HeldStill> held;
    ASSERT_TRUE(WaitUntil([&] {
      held.reset();
      held.emplace(run);
      return StoredTextOf(GetDlgItem(progress, ProgressWindow::kFileLine)) == L"big.bin";
    }));
    EXPECT_EQ(StoredTextOf(progress), L"Extraction progress");
    const std::wstring counts = StoredTextOf(GetDlgItem(progress, ProgressWindow::kCountsLine));
    // All the bodies: 5, 64 MiB and 4 bytes.
    const std::wstring total = win::FormatNumber((64 << 20) + 9, 0);
    EXPECT_TRUE(counts.ends_with(L" of " + total + L" bytes processed")) << win::WideToUtf8(counts);
    Click(progress, ProgressWindow::kCancelButton);
  }
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  EXPECT_FALSE(Exists(destination));
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

// From a typed folder to the removal after the program: messages 1, 12, 33 and 35, and the
// summary of what could not be removed.
class EnglishRemovalJourney : public Journey {
 protected:
  void SetUp() override { SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", report.c_str()); }
  void TearDown() override {
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", nullptr);
    hold.Release();
    testing::RemoveWhenProbesEnd(temp.Path());
  }
  std::wstring report = temp / L"probe-out.txt";
  testing::ProbeHold hold;
};

TEST_F(EnglishRemovalJourney, TheSummaryListsWhatCouldNotBeRemovedInEnglish) {
  StubRun run(PackTree({{L"setup.exe", ProbeBytes()}, {L"docs\\manual.txt", "manual"}},
                       Options(L"en", L"setup.exe", true)));
  ASSERT_TRUE(run.Main());
  // Without a drive the text takes the tree's drive, and message 1 asks for confirmation.
  const std::wstring typed = (temp / L"install here").substr(2);
  const std::wstring destination = L"c:" + typed;
  ExtractTo(run, typed);
  ASSERT_TRUE(run.Expect(1, L"", IDYES, kEnglish));
  ASSERT_TRUE(run.Expect(12, destination, IDYES, kEnglish));
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK, kEnglish));
  ASSERT_TRUE(WaitUntil([&] { return !testing::ReadProbeReport(report).first.empty(); }));
  const std::wstring held = destination + L"\\docs\\manual.txt";
  win::UniqueFile open(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(open);
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDYES, kEnglish));
  HWND summary = run.WaitForWindow(L"TfmSumary");
  ASSERT_TRUE(summary);
  EXPECT_EQ(TextOf(summary), L"Removal summary");
  EXPECT_EQ(TextOf(GetDlgItem(summary, RemovalSummary::kOkButton)), L"&OK");
  EXPECT_EQ(TextOf(GetDlgItem(summary, RemovalSummary::kLinesMemo)),
            L"Files that could not be deleted:\r\n    " + held +
                L"\r\nFolders that could not be deleted:\r\n    " + destination +
                L"\\docs\r\n    " + destination);
  Shot(summary, L"summary_window_english");
  Click(summary, RemovalSummary::kOkButton);
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_FALSE(Exists(destination + L"\\setup.exe"));
  EXPECT_TRUE(Exists(held));
}

// Run under a Portuguese and under an English Wine locale (tests/e2e/CMakeLists.txt): the
// locale the test was started in says which language the package must speak.
class AutoLanguageJourney : public Journey {};

TEST_F(AutoLanguageJourney, APackageSpeaksTheUsersWindowsLanguage) {
  wchar_t locale[64] = L"";
  GetEnvironmentVariableW(L"LC_ALL", locale, 64);
  const Language expected =
      std::wstring(locale).starts_with(L"pt") ? Language::Portuguese : Language::English;
  // The locale has reached Windows' own idea of the user's language.
  ASSERT_EQ(win::UserLanguage(), expected) << win::WideToUtf8(locale);

  const std::wstring package = PackTree({{L"a.txt", "a"}}, Options(L"auto"));
  const std::wstring destination = temp / L"auto";
  StubRun run(package);
  HWND main = run.Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(TextOf(main), expected == kEnglish ? L"Self-Extractor - Velmorand"
                                               : L"Auto-Descompressor - Velmorand");
  EXPECT_EQ(TextOf(Control(run, MainWindow::kExtractButton)),
            expected == kEnglish ? L"&Extract" : L"&Extrair!");
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES, expected));
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK, expected));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(destination + L"\\a.txt", "a");
}

}  // namespace
}  // namespace quillspan::e2e
