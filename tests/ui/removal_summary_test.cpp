// The summary window: its layout and texts, the lines it lists and its OK button.
#include "ui/removal_summary.h"

#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "win/font.h"

namespace quillspan {
namespace {

using testing::PlaceOf;
using testing::TextOf;
using testing::TimerSteps;

TEST(RemovalSummary, ListsTheLinesAndClosesWithOK) {
  win::ReadScreenMetrics();
  const std::vector<std::wstring> lines = {
      L"Arquivos que n\u00E3o puderam ser apagados:", L"    C:\\Temp\\pacote\\leia.txt",
      L"Pastas que n\u00E3o puderam apagadas:", L"    C:\\Temp\\pacote"};
  RemovalSummary window;
  // The window is given the address of the list, so the vector has to stay alive and in place for
  // as long as the window may read it.
  window.Lines = &lines;
  window.Create(nullptr);
  EXPECT_EQ(TextOf(window.Handle()), L"Sum\u00E1rio de impossibilidades");
  EXPECT_EQ(testing::ClientSize(window.Handle()).cx, 301);
  EXPECT_EQ(testing::ClientSize(window.Handle()).cy, 270);
  EXPECT_EQ(testing::FontHeightOf(window.Handle()), 11);

  const RECT memo = PlaceOf(window.Control(RemovalSummary::kLinesMemo));
  EXPECT_EQ(memo.left, 0);
  EXPECT_EQ(memo.top, 0);
  EXPECT_EQ(memo.right, 301);
  EXPECT_EQ(memo.bottom, 240);
  const LONG style = GetWindowLongW(window.Control(RemovalSummary::kLinesMemo), GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  // The mask covers both scroll bars, so either one alone would fail the check.
  EXPECT_FALSE(style & (WS_VSCROLL | WS_HSCROLL));
  const RECT ok = PlaceOf(window.Control(RemovalSummary::kOkButton));
  EXPECT_EQ(ok.left, 222);
  EXPECT_EQ(ok.top, 246);
  EXPECT_EQ(ok.right - ok.left, 75);
  EXPECT_EQ(ok.bottom - ok.top, 19);
  EXPECT_EQ(TextOf(window.Control(RemovalSummary::kOkButton)), L"&OK");
  // The strip starts at 240, exactly where the memo ends, so there is neither a gap nor an
  // overlap.
  EXPECT_EQ(PlaceOf(window.Control(RemovalSummary::kButtonStrip)).top, 240);

  std::wstring shown;
  // The memo is read while the window is open, and pressing OK is what lets ShowModal return.
  TimerSteps step([&] {
    shown = TextOf(window.Control(RemovalSummary::kLinesMemo));
    testing::SaveWindowPicture(window.Handle(), testing::ShotPath(L"summary_window"));
    testing::Press(window.Control(RemovalSummary::kOkButton));
    return true;
  });
  EXPECT_EQ(window.ShowModal(), IDOK);
  // The lines are joined by a carriage return and line feed, which a multiline edit control needs
  // for a break, and none follows the last line.
  EXPECT_EQ(shown, lines[0] + L"\r\n" + lines[1] + L"\r\n" + lines[2] + L"\r\n" + lines[3]);
}

}  // namespace
}  // namespace quillspan
