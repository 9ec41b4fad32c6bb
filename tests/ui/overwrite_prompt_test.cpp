// The overwrite prompt: layout and texts, the two file lines, the ways to confirm, and
// the widening for long paths.
#include "ui/overwrite_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/modal_driver.h"
#include "test_folder.h"
#include "win/controls.h"
#include "win/file_system.h"
#include "win/font.h"
#include "win/locale_format.h"

namespace quillspan {
namespace {

using testing::PlaceOf;
using testing::Press;
using testing::TextOf;
using testing::TimerSteps;

// Gives each test a folder of its own with one file in it, the file that most prompts here ask
// about. The tests that show the prompt take the same path: create it around a choice variable,
// set its public fields, then call ShowModal, which blocks until the prompt closes. A timer step
// set up beforehand works the controls from inside that loop, and the test then checks what the
// step saw and what the prompt left in the choice.
class OverwritePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ReadScreenMetrics();
    existing = temp / L"leia-me.txt";
    test::WriteFileBytes(existing, "old");
  }
  // googletest builds a new fixture object for each test, so a file left by one test is not there
  // for the next.
  test::TestFolder temp;
  std::wstring existing;
  // Packed as an MS-DOS date and time: years since 1980 in the top bits (44 is 2024), then month,
  // day, hour, minute and the seconds halved, so 10 stands for 20 seconds. Years up to 2043 fit
  // the signed type; 64 << 25 would not.
  static constexpr std::int32_t kNewTime =
      (44 << 25) | (5 << 21) | (17 << 16) | (13 << 11) | (45 << 5) | 10;  // 17/05/24 13:45:20
};

TEST_F(OverwritePromptTest, LaidOutAsDesigned) {
  int choice = 0;
  OverwritePrompt prompt(choice);
  prompt.Create(nullptr);
  EXPECT_EQ(TextOf(prompt.Handle()), L"Sobrescrever?");
  EXPECT_EQ(testing::ClientSize(prompt.Handle()).cx, 416);
  EXPECT_EQ(testing::ClientSize(prompt.Handle()).cy, 123);
  EXPECT_EQ(testing::FontHeightOf(prompt.Handle()), 11);
  EXPECT_FALSE(GetWindowLongPtrW(prompt.Handle(), GWL_STYLE) & WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongPtrW(prompt.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  // A null text means that the text is not compared and that the width must be exactly the
  // designed one.
  const struct {
    int id, left, top, width, height;
    const wchar_t* text;
  } fixed[] = {
      {OverwritePrompt::kReplaceCaption, 54, 2, 107, 13, L"Substituir este arquivo:"},
      {OverwritePrompt::kByCaption, 54, 38, 45, 13, L"Por este?"},
      {OverwritePrompt::kPicture, 10, 22, 30, 30, nullptr},
      {OverwritePrompt::kConfirmButton, 256, 88, 143, 25, L"&Op\u00E7\u00E3o da caixa ao lado"},
  };
  for (const auto& c : fixed) {
    const RECT r = PlaceOf(prompt.Control(c.id));
    EXPECT_EQ(r.left, c.left) << c.id;
    EXPECT_EQ(r.top, c.top) << c.id;
    // A label is as designed, or wider when this font needs more room for its text.
    wchar_t kind[16] = L"";
    GetClassNameW(prompt.Control(c.id), kind, 16);
    const bool label = lstrcmpiW(kind, L"Static") == 0;
    // Zero for anything but a label with a text, so the designed width wins below. The first
    // caption, designed at 107, is expected at 112 if its text measures 112, and still at 107 if
    // it measures 95.
    const int textWidth = label && c.text ? win::MeasureText(prompt.Control(c.id), c.text).cx : 0;
    EXPECT_EQ(r.right - r.left, textWidth > c.width ? textWidth : c.width) << c.id;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
    if (c.text) {
      EXPECT_EQ(TextOf(prompt.Control(c.id)), c.text);
    }
  }
  HWND list = prompt.Control(OverwritePrompt::kChoiceList);
  EXPECT_EQ(PlaceOf(list).left, 4);
  EXPECT_EQ(PlaceOf(list).top, 88);
  EXPECT_EQ(PlaceOf(list).right - PlaceOf(list).left, 231);
  // The combo box kinds share these two bits: simple is 1, drop-down is 2 and the drop-down list
  // is 3. Testing for nonzero would let an editable drop-down through.
  EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  // The order matters, because the index of the selected item is the number the prompt hands back
  // as the choice, from 0 for the first to 6 for the last.
  const wchar_t* items[] = {L"Sim",
                            L"N\u00E3o",
                            L"Sim para todos nesta pasta",
                            L"N\u00E3o para todos nesta pasta",
                            L"Sim at\u00E9 o fim",
                            L"N\u00E3o at\u00E9 o fim",
                            L"Cancelar processo"};
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 7);
  for (int i = 0; i < 7; ++i) {
    wchar_t text[64];
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, items[i]);
  }
  // Tab order: the button, then the list.
  EXPECT_EQ(GetNextDlgTabItem(prompt.Handle(), nullptr, FALSE),
            prompt.Control(OverwritePrompt::kConfirmButton));
  EXPECT_EQ(
      GetNextDlgTabItem(prompt.Handle(), prompt.Control(OverwritePrompt::kConfirmButton), FALSE),
      list);
}

TEST_F(OverwritePromptTest, ShowsBothFilesWithTheirDatesAndConfirmsWithTheButton) {
  int choice = 0;
  OverwritePrompt prompt(choice);
  prompt.Create(nullptr);
  prompt.OldPath = existing;
  prompt.NewName = L"leia-me.txt";
  prompt.NewTime = kNewTime;
  std::wstring oldLine, newLine;
  // Neither an index nor CB_ERR, which is -1, so a step that did not run cannot be taken for a
  // list without a selection.
  LRESULT preselected = -2;
  TimerSteps step([&] {
    oldLine = TextOf(prompt.Control(OverwritePrompt::kOldFileLine));
    newLine = TextOf(prompt.Control(OverwritePrompt::kNewFileLine));
    preselected = SendMessageW(prompt.Control(OverwritePrompt::kChoiceList), CB_GETCURSEL, 0, 0);
    testing::SaveWindowPicture(prompt.Handle(), testing::ShotPath(L"overwrite_prompt"));
    // CB_SETCURSEL sends the parent no selection-change notice, so the prompt has to ask the list
    // itself when it is confirmed.
    SendMessageW(prompt.Control(OverwritePrompt::kChoiceList), CB_SETCURSEL, 4, 0);
    Press(prompt.Control(OverwritePrompt::kConfirmButton));
    return true;
  });
  EXPECT_EQ(prompt.ShowModal(), IDOK);
  EXPECT_EQ(preselected, 0);  // "Sim"
  EXPECT_EQ(choice, 4);
  // The old file's date comes from the disk, while the new one's is the value given in NewTime.
  EXPECT_EQ(oldLine, existing + L"  " + win::FormatDosDateTime(*win::LastWriteDosTime(existing)));
  EXPECT_EQ(newLine, L"leia-me.txt  " + win::FormatDosDateTime(kNewTime));
  EXPECT_EQ(newLine, L"leia-me.txt  17/05/24 - 13:45:20");
}

// File names are shown as they are: an '&' in them marks no accelerator.
TEST_F(OverwritePromptTest, NamesWithAmpersandsAreShownAsTheyAre) {
  const std::wstring ampersand = temp / L"R&D.txt";
  test::WriteFileBytes(ampersand, "old");
  int choice = 0;
  OverwritePrompt prompt(choice);
  prompt.Create(nullptr);
  prompt.OldPath = ampersand;
  prompt.NewName = L"R&D.txt";
  prompt.NewTime = kNewTime;
  std::wstring newLine;
  // Starts false and turns true inside the step, so the test also fails if the step does not run.
  bool plain = false;
  TimerSteps step([&] {
    newLine = TextOf(prompt.Control(OverwritePrompt::kNewFileLine));
    plain = true;
    for (int id : {OverwritePrompt::kOldFileLine, OverwritePrompt::kNewFileLine}) {
      // The window text contains the '&' whether it is drawn or taken as an accelerator mark, so
      // comparing texts is not enough and the style is checked too.
      plain = plain && (GetWindowLongW(prompt.Control(id), GWL_STYLE) & SS_NOPREFIX) != 0;
    }
    Press(prompt.Control(OverwritePrompt::kConfirmButton));
    return true;
  });
  prompt.ShowModal();
  EXPECT_TRUE(plain);
  EXPECT_EQ(newLine, L"R&D.txt  17/05/24 - 13:45:20");
}

TEST_F(OverwritePromptTest, EnterInTheListConfirmsTheSelectedItem) {
  // Closed, and dropped down with the choice moved by the keyboard.
  for (const bool dropped : {false, true}) {
    int choice = 0;
    OverwritePrompt prompt(choice);
    prompt.Create(nullptr);
    prompt.OldPath = existing;
    TimerSteps step([&] {
      HWND list = prompt.Control(OverwritePrompt::kChoiceList);
      SetFocus(list);
      // Sent, so the selection is in place before the keys posted below are taken from the queue.
      SendMessageW(list, CB_SETCURSEL, 3, 0);
      if (dropped) {
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        // Queued ahead of Enter, so it moves the selection from 3 to 4 before the confirmation.
        PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
      }
      // Posted rather than sent, so that it goes through the modal loop as a real key press does.
      PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
      return true;
    });
    EXPECT_EQ(prompt.ShowModal(), IDOK);
    EXPECT_EQ(choice, dropped ? 4 : 3) << dropped;
  }
}

TEST_F(OverwritePromptTest, ClosedAnyOtherWayLeavesThePresetChoice) {
  int choice = 0;
  OverwritePrompt prompt(choice);
  prompt.Create(nullptr);
  prompt.OldPath = existing;
  TimerSteps step([&] {
    // An item other than the preset 0, so a selection copied into the choice on closing would
    // show.
    SendMessageW(prompt.Control(OverwritePrompt::kChoiceList), CB_SETCURSEL, 6, 0);
    PostMessageW(prompt.Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  EXPECT_EQ(prompt.ShowModal(), IDCANCEL);
  EXPECT_EQ(choice, 0);
}

TEST_F(OverwritePromptTest, WidensForTheLongerLineButNeverNarrows) {
  const std::wstring deep = temp / (L"uma pasta com um nome bem comprido mesmo\\" +
                                    std::wstring(L"outra pasta de nome longo tamb\u00E9m\\"));
  // CreateDirectoryW makes one level at a time, so the outer folder has to come first.
  CreateDirectoryW((temp / L"uma pasta com um nome bem comprido mesmo").c_str(), nullptr);
  CreateDirectoryW(deep.c_str(), nullptr);
  const std::wstring longOld = deep + L"arquivo de nome comprido.txt";
  test::WriteFileBytes(longOld, "x");
  const std::wstring longName(90, L'n');
  // The rule, not one figure: the widths come from this font's own measurement of the two
  // lines, as the window takes them (another Wine picks another font).
  const struct {
    std::wstring oldPath, newName;
    bool widens;
  } cases[] = {{existing, L"a.txt", false}, {longOld, L"a.txt", true}, {existing, longName, true}};
  for (const auto& c : cases) {
    int choice = 0;
    OverwritePrompt prompt(choice);
    prompt.Create(nullptr);
    // Taken before the names are set and the prompt is shown, so it is the width without any
    // widening.
    const int designedWidth = prompt.OuterWidth();
    prompt.OldPath = c.oldPath;
    prompt.NewName = c.newName;
    int width = 0, longerLine = 0;
    TimerSteps step([&] {
      width = prompt.OuterWidth();
      for (int id : {OverwritePrompt::kOldFileLine, OverwritePrompt::kNewFileLine}) {
        HWND label = prompt.Control(id);
        // The longer line decides: for lines of 300 and 500 pixels the expected width is 575,
        // unless the designed width is larger.
        longerLine = std::max<int>(longerLine, win::MeasureText(label, TextOf(label)).cx);
      }
      Press(prompt.Control(OverwritePrompt::kConfirmButton));
      return true;
    });
    prompt.ShowModal();
    // The longer line with the window's margins (75 pixels) fits; never narrower than designed.
    EXPECT_EQ(width, std::max(designedWidth, longerLine + 75)) << c.newName;
    if (c.widens) {
      EXPECT_GT(width, designedWidth) << c.newName;
      RECT r;
      GetWindowRect(prompt.Handle(), &r);
      // A window that grew to the right alone would have its middle off by half the growth. The
      // tolerance of 1 covers the halving of odd widths.
      EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    }
  }
}

}  // namespace
}  // namespace quillspan
