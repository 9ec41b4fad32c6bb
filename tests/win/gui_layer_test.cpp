// The thin GUI layer: font rule, controls at designed places, forms (modal loop, dialog
// keys, borders), the screen cursor and the worker thread's end on the GUI thread.
#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "win/controls.h"
#include "win/cursor.h"
#include "win/dpi.h"
#include "win/font.h"
#include "win/form.h"
#include "win/worker_thread.h"

namespace quillspan::win {
namespace {

using testing::FontHeightOf;
using testing::PlaceOf;
using testing::Press;
using testing::PumpUntil;
using testing::TimerSteps;

// A half goes to the even neighbour on both sides of zero, so 2.5 gives 2 but 3.5 gives 4, and
// -2.5 gives -2. Other values go to the nearest integer.
TEST(FontRule, RoundsHalvesToTheEvenNeighbour) {
  const struct {
    double value;
    int rounded;
  } cases[] = {{2.5, 2},   {3.5, 4},  {-2.5, -2}, {-3.5, -4}, {12.5, 12},
               {37.5, 38}, {0.49, 0}, {-8.8, -9}, {7.333, 7}, {100.0, 100}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// The font grows with the window's resolution, as its layout does.
TEST(FontRule, MainWindowKeepsACharacterHeightAndDialogsFlipTheSign) {
  // The designed -11 is multiplied by the resolution over 96 and rounded with halves to even: at
  // 120 it is -13.75, giving -14, and at 144 it is -16.5, giving -16. The sign matters to Windows:
  // a negative height measures the characters, a positive one the whole cell with its internal
  // leading.
  const struct {
    int dpi;
    int main, dialog;
  } cases[] = {{96, -11, 11}, {120, -14, 14}, {144, -16, 16}, {192, -22, 22}, {72, -8, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(MainWindowFontHeight(-11, c.dpi), c.main) << c.dpi;
    EXPECT_EQ(DialogFontHeight(-11, c.dpi), c.dialog) << c.dpi;
  }
  // A positive designed height still gives the main window a negative one.
  EXPECT_EQ(MainWindowFontHeight(11, 96), -11);
}

TEST(FontRule, ScreenMetricsAt96DotsPerInch) {
  // ScreenWidth is filled in by this call, so it has to come before the comparison.
  ReadScreenMetrics();
  EXPECT_EQ(ScreenWidth, GetSystemMetrics(SM_CXSCREEN));
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  // The sizes that other tests give in plain pixels hold at this resolution, so a failure here
  // explains failures there.
  EXPECT_EQ(WindowDpi(window), 96);
  DestroyWindow(window);
}

// A small form with one of each thing the layer offers.
class SampleForm : public Form {
 public:
  // The cancel button is not among these because it uses the system's IDCANCEL, the id that the
  // dialog keys report for Escape.
  enum { kFixed = 10, kFitted = 11, kGo = 12, kEdit = 13 };
  // The defaults give a dialog with a system menu; a tool window border takes the menu away.
  explicit SampleForm(FontRule rule = FontRule::Dialog, FormBorder border = FormBorder::Dialog,
                      bool onTop = false)
      : Form({.className = L"QuillspanSampleForm",
              .caption = L"Amostra",
              .clientWidth = 300,
              .clientHeight = 120,
              .border = border,
              .systemMenu = border != FormBorder::ToolWindow,
              .stayOnTop = onTop,
              .fontRule = rule}) {}
  // The two counters tell a form ended through its button from one ended in another way with the
  // same result.
  int pressedGo = 0;
  int pressedCancel = 0;

 protected:
  void CreateControls() override {
    CreatePushButton(Handle(), kGo, {10, 80, 75, 25}, L"&Ir", true);
    CreatePushButton(Handle(), IDCANCEL, {100, 80, 75, 25}, L"&Cancelar");
    CreateEditBox(Handle(), kEdit, {10, 50, 200, 21});
    CreateFixedLabel(Handle(), kFixed, {8, 6, 102, 13}, L"Fixo:");
    CreateFittedLabel(Handle(), kFitted, 30, 24, L"");
    // Comes after the button exists, and makes it the one that Enter presses while the focus is in
    // the edit box.
    SetDefaultButton(kGo);
  }
  bool OnCommand(int id, int code, HWND) override {
    // The edit box reports its own changes through the same command message, so anything but a
    // click is passed on as not handled.
    if (code != BN_CLICKED) return false;
    if (id == kGo) {
      ++pressedGo;
      // The value given here is what ShowModal returns to its caller.
      EndModal(IDOK);
      return true;
    }
    if (id == IDCANCEL) {
      ++pressedCancel;
      EndModal(IDCANCEL);
      return true;
    }
    return false;
  }
};

TEST(Forms, ClientAreaFontAndControlsAsDesigned) {
  SampleForm dialog;
  dialog.Create(nullptr);
  EXPECT_EQ(testing::ClientSize(dialog.Handle()).cx, 300);
  EXPECT_EQ(testing::ClientSize(dialog.Handle()).cy, 120);
  EXPECT_EQ(FontHeightOf(dialog.Handle()), 11);
  // A child window does not inherit its parent's font, so the control is checked as well as the
  // form.
  EXPECT_EQ(FontHeightOf(dialog.Control(SampleForm::kFixed)), 11);
  const RECT fixed = PlaceOf(dialog.Control(SampleForm::kFixed));
  EXPECT_EQ(fixed.left, 8);
  EXPECT_EQ(fixed.top, 6);
  EXPECT_EQ(fixed.right - fixed.left, 102);

  SampleForm main(FontRule::MainWindow, FormBorder::Single);
  main.Create(nullptr);
  EXPECT_EQ(FontHeightOf(main.Handle()), -11);
}

// Covers the three kinds of label: one sized to its text, one of designed size that may grow, and
// a centred one that keeps its bounds, since growing to the right would move its middle.
TEST(Forms, FittedLabelFollowsItsText) {
  SampleForm form;
  form.Create(nullptr);
  HWND label = form.Control(SampleForm::kFitted);
  // Measured while the label is still empty, to show below that the long text really made it
  // wider.
  const int emptyWidth = PlaceOf(label).right - PlaceOf(label).left;
  SetLabelText(label, L"C:\\Arquivos de programas\\Pasta muito comprida\\arquivo.txt");
  const RECT grown = PlaceOf(label);
  const SIZE measured = MeasureText(label, ControlText(label));
  EXPECT_EQ(grown.right - grown.left, measured.cx);
  EXPECT_GT(measured.cx, emptyWidth);
  EXPECT_EQ(grown.left, 30);
  EXPECT_EQ(grown.top, 24);
  // A label of designed size keeps it for a short text and grows, on one line, for a long one.
  HWND fixed = form.Control(SampleForm::kFixed);
  // Far shorter than 102 pixels, so a label that shrank to its text would be caught.
  SetLabelText(fixed, L"um");
  EXPECT_EQ(PlaceOf(fixed).right - PlaceOf(fixed).left, 102);
  EXPECT_EQ(PlaceOf(fixed).bottom - PlaceOf(fixed).top, 13);
  const std::wstring longText = L"um texto bem mais comprido que o r\u00F3tulo desenhado";
  SetLabelText(fixed, longText);
  EXPECT_EQ(PlaceOf(fixed).right - PlaceOf(fixed).left, MeasureText(fixed, longText).cx);
  EXPECT_EQ(PlaceOf(fixed).left, 8);
  // A centred label keeps its bounds.
  HWND centred = CreateFixedLabel(form.Handle(), 20, {10, 90, 50, 13}, L"", true);
  SetLabelText(centred, longText);
  EXPECT_EQ(PlaceOf(centred).right - PlaceOf(centred).left, 50);
}

// Moved to a screen of another resolution, a form lays itself out anew from its design:
// every control at its designed place times the new resolution over 96, the font to match,
// labels refitted to their text; and back at 96, exactly as designed.
TEST(Forms, AChangeOfResolutionLaysTheFormOutAgain) {
  SampleForm form;
  form.Create(nullptr);
  HWND fitted = form.Control(SampleForm::kFitted);
  // Set before the first change, so the new layout has to keep the text and refit the label to it.
  SetLabelText(fitted, L"C:\\Arquivos de programas\\arquivo.txt");
  const struct {
    int id;
    RECT designed;  // left, top, right, bottom at 96; a fitted label's size is its text's
  } controls[] = {
      {SampleForm::kGo, {10, 80, 85, 105}},   {IDCANCEL, {100, 80, 175, 105}},
      {SampleForm::kEdit, {10, 50, 210, 71}}, {SampleForm::kFixed, {8, 6, 110, 19}},
      {SampleForm::kFitted, {30, 24, 0, 0}},
  };
  // Going up, down, up again and back shows that the places come from the design and not from the
  // last layout, where rounding would add up. A left edge of 10 must be 15 at 144 and 20 at 192,
  // whatever came before.
  for (int dpi : {144, 120, 192, 96}) {
    SCOPED_TRACE(dpi);
    RECT suggested;
    GetWindowRect(form.Handle(), &suggested);
    // Stands in for a move to another screen. The message carries the resolution for both axes in
    // wParam and a suggested window rectangle in lParam, here simply the present one.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.Dpi(), dpi);
    EXPECT_EQ(FontHeightOf(form.Handle()), DialogFontHeight(kDesignedFontHeight, dpi));
    for (const auto& c : controls) {
      SCOPED_TRACE(c.id);
      HWND control = form.Control(c.id);
      // The form makes a font for the new resolution, and a control still holding the former one
      // would draw at the wrong size.
      EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(form.Font()));
      const RECT place = PlaceOf(control);
      EXPECT_EQ(place.left, ScaleToDpi(c.designed.left, dpi));
      EXPECT_EQ(place.top, ScaleToDpi(c.designed.top, dpi));
      // A right edge of zero marks the fitted label, whose size is checked against its text after
      // the loop. For the others the width is scaled as a whole, because the difference of two
      // scaled and rounded edges can be a pixel off.
      if (c.designed.right) {
        EXPECT_EQ(place.right - place.left, ScaleToDpi(c.designed.right - c.designed.left, dpi));
        EXPECT_EQ(place.bottom - place.top, ScaleToDpi(c.designed.bottom - c.designed.top, dpi));
      }
    }
    const SIZE text = MeasureText(fitted, ControlText(fitted));
    EXPECT_EQ(PlaceOf(fitted).right - PlaceOf(fitted).left, text.cx);
    EXPECT_EQ(PlaceOf(fitted).bottom - PlaceOf(fitted).top, text.cy);
  }
  // Back at 96: the form as it was made. (Only then is the frame the window's own: under
  // a resolution sent by hand, the system still draws it at the real one.)
  EXPECT_EQ(testing::ClientSize(form.Handle()).cx, 300);
  EXPECT_EQ(testing::ClientSize(form.Handle()).cy, 120);
  EXPECT_EQ(FontHeightOf(form.Handle()), 11);
}

TEST(Forms, ModalLoopDisablesTheOtherWindowsUntilItEnds) {
  SampleForm owner(FontRule::MainWindow, FormBorder::Single);
  owner.Create(nullptr);
  ShowWindow(owner.Handle(), SW_SHOW);
  SampleForm dialog;
  dialog.Create(owner.Handle());
  bool ownerWasDisabled = false, dialogVisible = false;
  // Both states last just as long as the modal loop, so they are noted from inside it and checked
  // after it ends.
  TimerSteps step([&] {
    ownerWasDisabled = !IsWindowEnabled(owner.Handle());
    dialogVisible = IsWindowVisible(dialog.Handle());
    Press(dialog.Control(SampleForm::kGo));
    return true;
  });
  EXPECT_EQ(dialog.ShowModal(), IDOK);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(dialogVisible);
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
  // The form is hidden at the end, not destroyed, so its handle and controls can still be asked.
  EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
}

TEST(Forms, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  for (const WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
    SampleForm dialog;
    dialog.Create(nullptr);
    TimerSteps step([&] {
      HWND edit = dialog.Control(SampleForm::kEdit);
      // With the focus in the edit box neither button would get the key by itself; the form has to
      // turn it into the right command.
      SetFocus(edit);
      // Dialog keys are recognised as the loop takes messages from the queue. A sent message would
      // go straight to the edit box and skip that.
      PostMessageW(edit, WM_KEYDOWN, key, 0);
      return true;
    });
    const int result = dialog.ShowModal();
    // The counter matters as much as the result: it shows that the button's command ran and the
    // form was not merely closed.
    if (key == VK_RETURN) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(dialog.pressedGo, 1);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(dialog.pressedCancel, 1);
    }
  }
}

TEST(Forms, ClosingAModalFormAnswersCancel) {
  SampleForm dialog;
  dialog.Create(nullptr);
  TimerSteps step([&] {
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  EXPECT_EQ(dialog.ShowModal(), IDCANCEL);
  // The result is the same as for the cancel button, but the form gets there without the button's
  // command.
  EXPECT_EQ(dialog.pressedCancel, 0);
}

TEST(Forms, BordersAndStayOnTop) {
  SampleForm tool(FontRule::Dialog, FormBorder::ToolWindow, true);
  tool.Create(nullptr);
  const LONG_PTR ex = GetWindowLongPtrW(tool.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(tool.Handle(), GWL_STYLE) & WS_SYSMENU);

  SampleForm single(FontRule::MainWindow, FormBorder::Single);
  single.Create(nullptr);
  const LONG_PTR style = GetWindowLongPtrW(single.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
}

TEST(Forms, ShownCentredOnTheScreen) {
  SampleForm dialog;
  dialog.Create(nullptr);
  dialog.Show();
  RECT r;
  GetWindowRect(dialog.Handle(), &r);
  // The middle is computed in whole pixels, so an odd width or screen size can put it off by one.
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST(ScreenCursor, OverridesTheWindowsCursorUntilSetBack) {
  SampleForm form;
  form.Create(nullptr);
  SetScreenCursor(CursorShape::Wait);
  EXPECT_EQ(ScreenCursor(), CursorShape::Wait);
  // TRUE tells Windows that the cursor has been set, which keeps the window class's own cursor
  // from replacing it.
  EXPECT_EQ(SendMessageW(form.Handle(), WM_SETCURSOR, WPARAM(form.Handle()), HTCLIENT), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  SetScreenCursor(CursorShape::AppStarting);
  // No message is sent this time: a change of shape must show at once, without waiting for the
  // mouse to move.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_APPSTARTING));
  SetScreenCursor(CursorShape::Default);
  EXPECT_EQ(ScreenCursor(), CursorShape::Default);
  // False means that there is nothing to override, so a window may go on to show its own cursor.
  EXPECT_FALSE(ApplyScreenCursor());
}

// Records which thread runs the work, which one hears of its end, and that the object was deleted.
// The records are references to the test's variables because the object frees itself and cannot be
// asked afterwards.
class ProbeThread : public WorkerThread {
 public:
  ProbeThread(DWORD& executeThread, DWORD& endedThread, bool& deleted)
      : executeThread_(executeThread), endedThread_(endedThread), deleted_(deleted) {}
  ~ProbeThread() override { deleted_ = true; }

 protected:
  void Work() override {
    // Keeps the worker busy for a while, so that its end normally comes after Start has returned.
    Sleep(50);
    executeThread_ = GetCurrentThreadId();
  }
  void OnEnded() override { endedThread_ = GetCurrentThreadId(); }

 private:
  DWORD& executeThread_;
  DWORD& endedThread_;
  bool& deleted_;
};

TEST(WorkerThreads, EndIsReportedOnTheGuiThreadAndTheThreadFreesItself) {
  // Zero is not the id of any thread, so it can stand for a step that has not run yet.
  DWORD executeThread = 0, endedThread = 0;
  bool deleted = false;
  (new ProbeThread(executeThread, endedThread, deleted))->Start();
  // Nothing reaches this thread until its message loop runs.
  EXPECT_EQ(endedThread, 0u);
  // Deletion comes last, so waiting for it means that both ids are already written. The test stops
  // here if it does not happen, since the checks below would say nothing.
  ASSERT_TRUE(PumpUntil([&] { return deleted; }));
  EXPECT_NE(executeThread, 0u);
  EXPECT_NE(executeThread, GetCurrentThreadId());
  EXPECT_EQ(endedThread, GetCurrentThreadId());
}

}  // namespace
}  // namespace quillspan::win
