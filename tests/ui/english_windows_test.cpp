// The windows in English: their texts to the letter, and every text fitting its control
// when measured with the window's own font, with the controls inside their window. CTest
// runs these at 96 pixels per inch and again at 120, 144 and 192 (LogPixels under
// HKCU\Control Panel\Desktop in a Wine prefix of each). And the marker that picks the language.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "package/package_writer.h"
#include "support/modal_driver.h"
#include "support/text_fit.h"
#include "test_folder.h"
#include "ui/main_window.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "ui/removal_summary.h"
#include "ui/stub_language.h"
#include "win/controls.h"
#include "win/font.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan {
namespace {

using testing::ChildrenOf;
using testing::ClassOf;
using testing::ExpectTextsFit;
using testing::PlaceOf;
using testing::TextOf;
using win::Language;

constexpr Language kEnglish = Language::English;

// gtest builds a new fixture for each test, so no test sees another's folder or package.
class EnglishWindows : public ::testing::Test {
 protected:
  // Writes a package with empty contents, enough for MainWindow to open. The title set here is the
  // one the title label must quote, and the file lies in the fixture's folder, so it goes when the
  // test ends.
  std::wstring MakePackage() {
    StoredHeader header;
    header.RequiredBytes = 39363421;
    header.Program = "setup.exe";
    header.Title = "Demo Package";
    const std::wstring path = folder / L"package.exe";
    test::WriteFileBytes(path, AssemblePackage("MZ", header, "", Compress("")));
    return path;
  }

  // Outlives the windows: they are locals of the test body, destroyed before the fixture's
  // members.
  test::TestFolder folder;
};

TEST_F(EnglishWindows, TheMainWindowSaysItInEnglishAndFits) {
  MainWindow window(MakePackage(), SystemLaunchServices(), kEnglish);
  window.Create(nullptr);
  HWND w = window.Handle();
  EXPECT_EQ(TextOf(w), L"Self-Extractor - Velmorand");
  // Window texts keep their '&', so the accelerators are compared along with the words.
  const struct {
    int id;
    const wchar_t* text;
  } texts[] = {
      {MainWindow::kTitleLabel, L"Extract \"Demo Package\""},
      {MainWindow::kFolderPrompt, L"to the following folder:"},
      {MainWindow::kSelectionCaption, L"Selection (you can change it):"},
      {MainWindow::kRunProgramCheck, L"&Run the installation program after extracting."},
      {MainWindow::kBrandLabel, L"Velmorand - ZLib compression"},
      {MainWindow::kExtractButton, L"&Extract"},
      {MainWindow::kCancelButton, L"&Cancel"},
  };
  // The id is printed on failure, since the loop's line number is the same for every row.
  for (const auto& t : texts) EXPECT_EQ(TextOf(window.Control(t.id)), t.text) << t.id;
  // No Portuguese word is left behind: each text the window writes itself is plain ASCII
  // (the box holds a path, the tree the machine's names).
  for (HWND control : ChildrenOf(w)) {
    const std::wstring kind = ClassOf(control);
    // The class names are compared with case, unlike in ExpectTextsFit.
    if (kind == L"Edit" || kind == WC_TREEVIEWW) continue;
    const std::wstring text = TextOf(control);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
        << win::WideToUtf8(text);
  }
  const std::wstring required = TextOf(window.Control(MainWindow::kRequiredSpaceLabel));
  EXPECT_TRUE(required.starts_with(L"Minimum space required: ") && required.ends_with(L" MB"))
      << win::WideToUtf8(required);
  // The amount depends on the machine's drive, so only the words around it are fixed.
  const std::wstring free = TextOf(window.Control(MainWindow::kFreeSpaceLabel));
  EXPECT_TRUE(free.starts_with(L"Free space on the selected drive: ") && free.ends_with(L" MB"))
      << win::WideToUtf8(free);
  // The tree's root.
  HWND tree = window.Control(MainWindow::kFolderTree);
  wchar_t root[32] = L"";
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetRoot(tree);
  // The caller supplies the buffer; cchTextMax counts the null, which leaves 31 characters for the
  // text.
  item.pszText = root;
  item.cchTextMax = 32;
  // An assertion, so that a failed call ends the test instead of comparing an unfilled buffer.
  ASSERT_TRUE(TreeView_GetItem(tree, &item));
  EXPECT_STREQ(root, L"Computer");

  ExpectTextsFit(w, window.Font());
}

TEST_F(EnglishWindows, TheOverwritePromptSaysItInEnglishAndFits) {
  // In the order of the list, since entry i is compared with choices[i]. The array must keep as
  // many texts as kChoiceCount, which bounds the loop that indexes it.
  const wchar_t* const choices[] = {
      L"Yes",        L"No",        L"Yes to all in this folder", L"No to all in this folder",
      L"Yes to all", L"No to all", L"Cancel extraction"};
  int choice = 0;
  OverwritePrompt prompt(choice, kEnglish);
  prompt.Create(nullptr);
  EXPECT_EQ(TextOf(prompt.Handle()), L"Overwrite?");
  EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kReplaceCaption)), L"Replace this file:");
  EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kByCaption)), L"With this one?");
  EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kConfirmButton)), L"&Apply selected option");
  HWND list = prompt.Control(OverwritePrompt::kChoiceList);
  // Ends the test on a wrong count, so the loop asks for no entry that is missing.
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), OverwritePrompt::kChoiceCount);
  for (int i = 0; i < OverwritePrompt::kChoiceCount; ++i) {
    // Emptied on each pass, so a fetch that writes nothing cannot pass with the text of the entry
    // before.
    wchar_t text[64] = L"";
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, choices[i]) << i;
  }
  // The file lines are data, as long as their paths; short ones here.
  win::SetLabelText(prompt.Control(OverwritePrompt::kOldFileLine), L"C:\\a.txt  01/01/01");
  win::SetLabelText(prompt.Control(OverwritePrompt::kNewFileLine), L"a.txt  01/01/01");
  ExpectTextsFit(prompt.Handle(), prompt.Font());
}

TEST_F(EnglishWindows, TheProgressWindowSaysItInEnglishAndFits) {
  bool stop = false;
  ProgressWindow progress(stop, kEnglish);
  progress.Create(nullptr);
  EXPECT_EQ(TextOf(progress.Handle()), L"Compression/extraction progress");
  EXPECT_EQ(TextOf(progress.Control(ProgressWindow::kFileCaption)), L"Current file:");
  EXPECT_EQ(TextOf(progress.Control(ProgressWindow::kFolderCaption)), L"Folder:");
  EXPECT_EQ(TextOf(progress.Control(ProgressWindow::kCancelButton)), L"&Cancel");
  // The largest counts there are, and the caption the run gives.
  progress.TotalBytes = progress.DoneBytes = 2147483647;
  progress.FileLine = L"a.txt";
  progress.FolderLine = L"C:\\";
  // The assignments above only set fields; the labels are read and measured after this call has
  // brought them up to date.
  progress.RefreshStatus();
  const std::wstring counts = TextOf(progress.Control(ProgressWindow::kCountsLine));
  // Only the words are checked, which leaves the way the digits are grouped open.
  EXPECT_TRUE(counts.ends_with(L" bytes processed")) << win::WideToUtf8(counts);
  EXPECT_NE(counts.find(L" of "), std::wstring::npos) << win::WideToUtf8(counts);
  // Replaces the caption checked above, so the fit is measured with this one.
  SetWindowTextW(progress.Handle(), L"Extraction progress");
  ExpectTextsFit(progress.Handle(), progress.Font());
}

TEST_F(EnglishWindows, TheRemovalSummarySaysItInEnglishAndFits) {
  // This window needs no data before it is measured: its caption, button and other controls are
  // checked as Create leaves them.
  RemovalSummary summary(kEnglish);
  summary.Create(nullptr);
  EXPECT_EQ(TextOf(summary.Handle()), L"Removal summary");
  EXPECT_EQ(TextOf(summary.Control(RemovalSummary::kOkButton)), L"&OK");
  ExpectTextsFit(summary.Handle(), summary.Font());
}

// The Portuguese texts are the longer ones: they fit as well, at every resolution.
TEST_F(EnglishWindows, ThePortugueseWindowsFitToo) {
  // Only the fit is checked in this test, not the wording. The language is passed here, while the
  // three windows below leave it out and take their default.
  MainWindow window(MakePackage(), SystemLaunchServices(), Language::Portuguese);
  window.Create(nullptr);
  ExpectTextsFit(window.Handle(), window.Font());
  int choice = 0;
  OverwritePrompt prompt(choice);
  prompt.Create(nullptr);
  win::SetLabelText(prompt.Control(OverwritePrompt::kOldFileLine), L"C:\\a.txt  01/01/01");
  win::SetLabelText(prompt.Control(OverwritePrompt::kNewFileLine), L"a.txt  01/01/01");
  ExpectTextsFit(prompt.Handle(), prompt.Font());
  bool stop = false;
  ProgressWindow progress(stop);
  progress.Create(nullptr);
  // Both counts at ten digits again, as in the English test, but with the Portuguese words around
  // them.
  progress.TotalBytes = progress.DoneBytes = 2147483647;
  progress.RefreshStatus();
  // The escape takes exactly four hex digits, so the "o" after it stays a letter, and the text
  // does not depend on the source file's encoding.
  SetWindowTextW(progress.Handle(), L"Andamento da Descompress\u00E3o");
  ExpectTextsFit(progress.Handle(), progress.Font());
  RemovalSummary summary;
  summary.Create(nullptr);
  ExpectTextsFit(summary.Handle(), summary.Font());
}

TEST(PackageLanguage, TheMarkerPicksTheLanguage) {
  // In the rows with a fixed result, user is the opposite of shown, so a function that merely
  // followed the user's language would fail them. Only "auto" follows it. The match is exact:
  // "EN", "english" and the empty marker all fall back to Portuguese, even for an English user.
  const struct {
    // A view with its length, so one row can carry a null: "en\0" with length 3 keeps it, where
    // the bare literal would end at the null and repeat the "en" row.
    std::string_view marker;
    Language user;
    Language shown;
  } cases[] = {
      {"pt-BR", Language::English, Language::Portuguese},
      {"en", Language::Portuguese, Language::English},
      {std::string_view("en\0", 3), Language::Portuguese, Language::English},
      {"auto", Language::English, Language::English},
      {"auto", Language::Portuguese, Language::Portuguese},
      {"", Language::English, Language::Portuguese},
      {"EN", Language::English, Language::Portuguese},
      {"english", Language::English, Language::Portuguese},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageOfMarker(c.marker, c.user), c.shown) << c.marker;
  }
}

// A LANGID holds the primary language in its low ten bits and the variant above them. Brazilian
// Portuguese is 0x0416 and European 0x0816; both give 0x16 there, so both must count as
// Portuguese. Everything else listed, the neutral language included, gives English.
TEST(PackageLanguage, AutoIsPortugueseForEveryPortugueseUiLanguage) {
  const struct {
    LANGID language;
    Language shown;
  } cases[] = {
      {MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), Language::Portuguese},
      {MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE), Language::Portuguese},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), Language::English},
      {MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), Language::English},
      {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), Language::English},
  };
  for (const auto& c : cases) EXPECT_EQ(win::LanguageOfUiLanguage(c.language), c.shown);
}

// Holds as long as no English marker is linked into the test program. Tests that need English
// therefore have to pass it themselves.
TEST(PackageLanguage, TheTestProgramHasNoMarkerAndIsPortuguese) {
  EXPECT_EQ(PackageLanguage(), Language::Portuguese);
}

}  // namespace
}  // namespace quillspan
