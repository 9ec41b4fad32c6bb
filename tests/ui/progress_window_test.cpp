// The progress window: layout and texts, the counts line and bar, and the cancel button.
#include "ui/progress_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "win/controls.h"
#include "win/cursor.h"
#include "win/font.h"

namespace quillspan {
namespace {

using testing::PlaceOf;
using testing::TextOf;

// Asks the control itself for its position, so the tests see what the bar shows and not what the
// window has computed.
int BarOf(const ProgressWindow& window) {
  return static_cast<int>(
      SendMessageW(window.Control(ProgressWindow::kProgressBar), PBM_GETPOS, 0, 0));
}

// Holds a created but still hidden window with its caption and total set. The window takes its
// data from public fields, which reach the controls when it is shown or refreshed, so a test sets
// fields first and then calls Show, RefreshStatus or RefreshAndPump.
class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ReadScreenMetrics();
    window.Create(nullptr);
    window.CaptionText = L"Andamento da Descompress\u00E3o";
    window.TotalBytes = 39363421;
  }
  // The screen cursor outlives the window, and the cancel test leaves it as the hourglass, so it
  // is set back for the tests that follow.
  void TearDown() override { win::SetScreenCursor(win::CursorShape::Default); }
  // Declared before the window, which is constructed with it: members are initialised in the order
  // of their declaration.
  bool stop = false;
  ProgressWindow window{stop};
};

TEST_F(ProgressWindowTest, LaidOutAsDesigned) {
  EXPECT_EQ(testing::ClientSize(window.Handle()).cx, 465);
  EXPECT_EQ(testing::ClientSize(window.Handle()).cy, 176);
  EXPECT_EQ(testing::FontHeightOf(window.Handle()), 11);
  const LONG_PTR ex = GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(window.Handle(), GWL_STYLE) & WS_SYSMENU);  // no close box

  const struct {
    int id, left, top, width, height;
    const wchar_t* text;
  } fixed[] = {
      {ProgressWindow::kFileCaption, 8, 6, 102, 13, L"Arquivo em processo:"},
      {ProgressWindow::kFolderCaption, 8, 46, 30, 13, L"Pasta:"},
      {ProgressWindow::kCountsLine, 10, 92, 445, 13, nullptr},
      {ProgressWindow::kProgressBar, 10, 118, 445, 12, nullptr},
      {ProgressWindow::kCancelButton, 372, 144, 75, 23, L"&Cancelar"},
  };
  for (const auto& c : fixed) {
    const RECT r = PlaceOf(window.Control(c.id));
    EXPECT_EQ(r.left, c.left) << c.id;
    EXPECT_EQ(r.top, c.top) << c.id;
    // A label is as designed, or wider when this font needs more room for its text.
    wchar_t kind[16] = L"";
    GetClassNameW(window.Control(c.id), kind, 16);
    const bool label = lstrcmpiW(kind, L"Static") == 0;
    // Stays zero for the bar, the button and the counts line, which has no text in the table, so
    // those must have exactly their designed width.
    const int textWidth = label && c.text ? win::MeasureText(window.Control(c.id), c.text).cx : 0;
    EXPECT_EQ(r.right - r.left, textWidth > c.width ? textWidth : c.width) << c.id;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    if (c.text) {
      EXPECT_EQ(TextOf(window.Control(c.id)), c.text);
    }
  }
  // Just the corner is checked for these two lines, since their size follows the text they show.
  EXPECT_EQ(PlaceOf(window.Control(ProgressWindow::kFileLine)).left, 30);
  EXPECT_EQ(PlaceOf(window.Control(ProgressWindow::kFileLine)).top, 24);
  EXPECT_EQ(PlaceOf(window.Control(ProgressWindow::kFolderLine)).left, 30);
  EXPECT_EQ(PlaceOf(window.Control(ProgressWindow::kFolderLine)).top, 64);
  // The counts line is centred between its edges, whatever its width.
  EXPECT_TRUE(GetWindowLongW(window.Control(ProgressWindow::kCountsLine), GWL_STYLE) & SS_CENTER);
}

TEST_F(ProgressWindowTest, ShownWithItsCaptionEmptyLinesAndTheCounts) {
  // No refresh is called here, so Show itself has to fill in the title, the counts and the bar.
  window.Show();
  EXPECT_EQ(TextOf(window.Handle()), L"Andamento da Descompress\u00E3o");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFileLine)), L"");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFolderLine)), L"");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kCountsLine)),
            L"0 bytes processados de 39.363.421 bytes a processar");
  EXPECT_EQ(BarOf(window), 0);

  window.FileLine = L"leia-me.txt";
  window.FolderLine = L"C:\\Temp\\pacote\\docs\\";
  window.DoneBytes = 39363421;
  // Setting the fields does not touch the controls; this call carries them over.
  window.RefreshStatus();
  window.RepaintNow();
  testing::SaveWindowPicture(window.Handle(), testing::ShotPath(L"progress_window"));
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFileLine)), L"leia-me.txt");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFolderLine)), L"C:\\Temp\\pacote\\docs\\");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kCountsLine)),
            L"39.363.421 bytes processados de 39.363.421 bytes a processar");
  EXPECT_EQ(BarOf(window), 100);
}

// File and folder names are shown as they are: an '&' in them marks no accelerator.
TEST_F(ProgressWindowTest, NamesWithAmpersandsAreShownAsTheyAre) {
  // The window is not shown in this test, so the refresh has to work on hidden controls too.
  window.FileLine = L"R&D.txt";
  window.FolderLine = L"C:\\Temp\\P&D\\";
  window.RefreshStatus();
  for (int id : {ProgressWindow::kFileLine, ProgressWindow::kFolderLine}) {
    HWND line = window.Control(id);
    EXPECT_TRUE(GetWindowLongW(line, GWL_STYLE) & SS_NOPREFIX) << id;
    // Sized to the text with its '&' drawn, not to the text less the mark.
    EXPECT_EQ(PlaceOf(line).right - PlaceOf(line).left, win::MeasureText(line, TextOf(line)).cx);
  }
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFileLine)), L"R&D.txt");
  EXPECT_EQ(TextOf(window.Control(ProgressWindow::kFolderLine)), L"C:\\Temp\\P&D\\");
}

TEST(ProgressBar, PercentRoundsHalvesToEvenAndStaysInRange) {
  // The halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
  // gives 38. Counts outside the range are held to 0 and 100, and a total of zero or less gives
  // -1, which is no position at all. One byte short of 5 GiB still rounds to 100.
  const struct {
    std::int64_t done, total;
    int position;
  } cases[] = {{1, 8, 12}, {3, 8, 38}, {0, 8, 0},   {8, 8, 100}, {9, 8, 100},
               {-5, 8, 0}, {5, 0, -1}, {5, -3, -1}, {1, 3, 33},
               // Counts of a package past 2 and 4 GiB, as the run gives them.
               {std::int64_t(1) << 31, std::int64_t(1) << 32, 50},
               {std::int64_t(5) << 30, std::int64_t(5) << 30, 100},
               {(std::int64_t(5) << 30) - 1, std::int64_t(5) << 30, 100},
               {std::int64_t(1) << 32, std::int64_t(5) << 30, 80},
               {1, std::int64_t(1) << 40, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressWindow::BarPosition(c.done, c.total), c.position) << c.done << "/" << c.total;
  }
}

TEST_F(ProgressWindowTest, TotalOfZeroLeavesTheBarWhereItIs) {
  window.TotalBytes = 8;
  window.DoneBytes = 3;
  window.Show();
  EXPECT_EQ(BarOf(window), 38);
  window.TotalBytes = 0;
  // Changed along with the total, so that a bar following the done count alone would move away
  // from 38.
  window.DoneBytes = 8;
  window.RefreshStatus();
  EXPECT_EQ(BarOf(window), 38);
}

TEST_F(ProgressWindowTest, CancelSetsTheFlagOnceAndShowsTheHourglass) {
  window.Show();
  HWND button = window.Control(ProgressWindow::kCancelButton);
  // The press arrives through the loop that RefreshAndPump runs.
  PostMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(ProgressWindow::kCancelButton, BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  // A posted message waits in the queue, so the flag must still be unset until the loop runs.
  EXPECT_FALSE(stop);
  window.RefreshAndPump();
  EXPECT_TRUE(stop);
  // A disabled button takes no more clicks, so the cancel cannot be asked for twice.
  EXPECT_FALSE(IsWindowEnabled(button));
  EXPECT_EQ(win::ScreenCursor(), win::CursorShape::Wait);
}

}  // namespace
}  // namespace quillspan
