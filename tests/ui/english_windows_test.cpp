// The windows in English: their texts to the letter, and every text fitting its control
// when measured with the window's own font, at 96 and at 144 pixels per inch, with the
// controls at their designed places. And the marker that picks the language.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "package/package_writer.h"
#include "support/modal_driver.h"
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

using testing::PlaceOf;
using testing::TextOf;
using win::Language;

constexpr Language kEnglish = Language::English;

std::wstring ClassOf(HWND window) {
  wchar_t name[32] = L"";
  GetClassNameW(window, name, 32);
  return name;
}

// Width of text drawn in font on one line; '&' marks an accelerator unless noPrefix.
int TextWidth(HFONT font, const std::wstring& text, bool noPrefix) {
  static const win::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
  const HGDIOBJ old = SelectObject(dc.get(), font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_LEFT | (noPrefix ? DT_NOPREFIX : 0));
  SelectObject(dc.get(), old);
  return r.right - r.left;
}

int ClientWidthOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r.right;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// Every text of window, measured with font, fits its control: a label its client width, a
// button its face within the frame, a check box beside its box, each choice of a list its
// closed box beside the arrow. Every control lies inside the window, and no two controls
// that show text overlap (a label that grew to fit runs into nothing).
void ExpectTextsFit(HWND window, HFONT font) {
  const int clientWidth = ClientWidthOf(window);
  RECT client;
  GetClientRect(window, &client);
  std::vector<HWND> shown;
  for (HWND control : ChildrenOf(window)) {
    if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
    const std::wstring kind = ClassOf(control);
    const std::wstring text = TextOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const int room = ClientWidthOf(control);
    SCOPED_TRACE(win::WideToUtf8(kind + L" \"" + text + L"\""));
    const RECT place = PlaceOf(control);
    EXPECT_GE(place.left, 0);
    EXPECT_LE(place.right, clientWidth);
    EXPECT_LE(place.bottom, client.bottom);
    if (lstrcmpiW(kind.c_str(), L"Static") == 0) {
      EXPECT_LE(TextWidth(font, text, style & SS_NOPREFIX), room);
    } else if (lstrcmpiW(kind.c_str(), L"Button") == 0) {
      if ((style & 0x0F) == BS_AUTOCHECKBOX || (style & 0x0F) == BS_CHECKBOX) {
        EXPECT_LE(TextWidth(font, text, false) + GetSystemMetrics(SM_CXMENUCHECK) + 4, room);
      } else {
        // The face inside the raised frame and the focus rectangle.
        EXPECT_LE(TextWidth(font, text, false) + 8, room);
      }
    } else if (lstrcmpiW(kind.c_str(), L"ComboBox") == 0) {
      const int face = room - GetSystemMetrics(SM_CXVSCROLL) - 4;
      const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        std::wstring item(static_cast<std::size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)),
                          L'\0');
        SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        EXPECT_LE(TextWidth(font, item, true), face) << win::WideToUtf8(item);
      }
    } else {
      continue;  // the bevel line and the picture show no text; the edit box holds data
    }
    shown.push_back(control);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const RECT a = PlaceOf(shown[i]), b = PlaceOf(shown[j]);
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &a, &b))
          << win::WideToUtf8(TextOf(shown[i])) << " and " << win::WideToUtf8(TextOf(shown[j]));
    }
  }
  // The caption, in the system's caption font, beside the title bar's buttons.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const bool tool = GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW;
  const win::UniqueFont captionFont(
      CreateFontIndirectW(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont));
  RECT frame;
  GetWindowRect(window, &frame);
  const int buttons = (GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU) ? 3 : 0;
  const int captionRoom = frame.right - frame.left - buttons * GetSystemMetrics(SM_CXSIZE) -
                          GetSystemMetrics(SM_CXSMICON) - 8;
  EXPECT_LE(TextWidth(captionFont.get(), TextOf(window), true), captionRoom)
      << win::WideToUtf8(TextOf(window));
}

// The design font as the font rule makes it for a window at factor.
win::UniqueFont FontAt(win::FontRule rule, double factor) {
  return win::CreateDesignFont(rule == win::FontRule::MainWindow
                                   ? win::MainWindowFontHeight(win::kDesignedFontHeight, factor)
                                   : win::DialogFontHeight(win::kDesignedFontHeight, factor));
}

// Sets every control's font, as the window would have made them with it.
void UseFont(HWND window, HFONT font) {
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (HWND control : ChildrenOf(window)) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

class EnglishWindows : public ::testing::Test {
 protected:
  void TearDown() override { win::ReadScreenMetrics(); }

  std::wstring MakePackage() {
    StoredHeader header;
    header.RequiredBytes = 39363421;
    header.Program = "setup.exe";
    header.Title = "Demo Package";
    const std::wstring path = folder / L"package.exe";
    test::WriteFileBytes(path, AssemblePackage("MZ", header, "", Compress("")));
    return path;
  }

  test::TestFolder folder;
  static constexpr double kFactors[] = {1.0, 1.5};
};

TEST_F(EnglishWindows, TheMainWindowSaysItInEnglishAndFits) {
  MainWindow window(MakePackage(), SystemLaunchServices(), kEnglish);
  window.Create(nullptr);
  HWND w = window.Handle();
  EXPECT_EQ(TextOf(w), L"Self-Extractor - Velmorand");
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
  for (const auto& t : texts) EXPECT_EQ(TextOf(window.Control(t.id)), t.text) << t.id;
  // No Portuguese word is left behind: each text the window writes itself is plain ASCII
  // (the box holds a path, the tree the machine's names).
  for (HWND control : ChildrenOf(w)) {
    const std::wstring kind = ClassOf(control);
    if (kind == L"Edit" || kind == WC_TREEVIEWW) continue;
    const std::wstring text = TextOf(control);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
        << win::WideToUtf8(text);
  }
  const std::wstring required = TextOf(window.Control(MainWindow::kRequiredSpaceLabel));
  EXPECT_TRUE(required.starts_with(L"Minimum space required: ") && required.ends_with(L" MB"))
      << win::WideToUtf8(required);
  const std::wstring free = TextOf(window.Control(MainWindow::kFreeSpaceLabel));
  EXPECT_TRUE(free.starts_with(L"Free space on the selected drive: ") && free.ends_with(L" MB"))
      << win::WideToUtf8(free);
  // The tree's root.
  HWND tree = window.Control(MainWindow::kFolderTree);
  wchar_t root[32] = L"";
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetRoot(tree);
  item.pszText = root;
  item.cchTextMax = 32;
  ASSERT_TRUE(TreeView_GetItem(tree, &item));
  EXPECT_STREQ(root, L"Computer");

  // The main window reads the screen's factor itself; at the other one its controls get the
  // font the rule would give them there.
  for (double factor : kFactors) {
    SCOPED_TRACE(factor);
    const win::UniqueFont font = FontAt(win::FontRule::MainWindow, factor);
    UseFont(w, font.get());
    ExpectTextsFit(w, font.get());
  }
  UseFont(w, window.Font());
}

TEST_F(EnglishWindows, TheOverwritePromptSaysItInEnglishAndFits) {
  const wchar_t* const choices[] = {
      L"Yes",        L"No",        L"Yes to all in this folder", L"No to all in this folder",
      L"Yes to all", L"No to all", L"Cancel extraction"};
  for (double factor : kFactors) {
    SCOPED_TRACE(factor);
    win::ScreenFactor = factor;
    int choice = 0;
    OverwritePrompt prompt(choice, kEnglish);
    prompt.Create(nullptr);
    EXPECT_EQ(TextOf(prompt.Handle()), L"Overwrite?");
    EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kReplaceCaption)), L"Replace this file:");
    EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kByCaption)), L"With this one?");
    EXPECT_EQ(TextOf(prompt.Control(OverwritePrompt::kConfirmButton)), L"&Apply selected option");
    HWND list = prompt.Control(OverwritePrompt::kChoiceList);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), OverwritePrompt::kChoiceCount);
    for (int i = 0; i < OverwritePrompt::kChoiceCount; ++i) {
      wchar_t text[64] = L"";
      SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, choices[i]) << i;
    }
    // The file lines are data, as long as their paths; short ones here.
    win::SetLabelText(prompt.Control(OverwritePrompt::kOldFileLine), L"C:\\a.txt  01/01/01");
    win::SetLabelText(prompt.Control(OverwritePrompt::kNewFileLine), L"a.txt  01/01/01");
    ExpectTextsFit(prompt.Handle(), prompt.Font());
  }
}

TEST_F(EnglishWindows, TheProgressWindowSaysItInEnglishAndFits) {
  for (double factor : kFactors) {
    SCOPED_TRACE(factor);
    win::ScreenFactor = factor;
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
    progress.RefreshStatus();
    const std::wstring counts = TextOf(progress.Control(ProgressWindow::kCountsLine));
    EXPECT_TRUE(counts.ends_with(L" bytes processed")) << win::WideToUtf8(counts);
    EXPECT_NE(counts.find(L" of "), std::wstring::npos) << win::WideToUtf8(counts);
    SetWindowTextW(progress.Handle(), L"Extraction progress");
    ExpectTextsFit(progress.Handle(), progress.Font());
  }
}

TEST_F(EnglishWindows, TheRemovalSummarySaysItInEnglishAndFits) {
  for (double factor : kFactors) {
    SCOPED_TRACE(factor);
    win::ScreenFactor = factor;
    RemovalSummary summary(kEnglish);
    summary.Create(nullptr);
    EXPECT_EQ(TextOf(summary.Handle()), L"Removal summary");
    EXPECT_EQ(TextOf(summary.Control(RemovalSummary::kOkButton)), L"&OK");
    ExpectTextsFit(summary.Handle(), summary.Font());
  }
}

TEST(PackageLanguage, TheMarkerPicksTheLanguage) {
  const struct {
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

TEST(PackageLanguage, TheTestProgramHasNoMarkerAndIsPortuguese) {
  EXPECT_EQ(PackageLanguage(), Language::Portuguese);
}

}  // namespace
}  // namespace quillspan
