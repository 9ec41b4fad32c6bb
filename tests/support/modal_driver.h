#pragma once
// Runs test code while a modal window of ours (or a message box) holds the message loop:
// the code runs from a timer, inside that loop, on the test's own thread.
#include <windows.h>

#include <functional>
#include <string>

namespace quillspan::testing {

// Calls step every interval until it returns true, from inside whatever message loop
// runs. The timer is killed when step has answered true or when the object goes.
class TimerSteps {
 public:
  explicit TimerSteps(std::function<bool()> step, UINT intervalMs = 20);
  ~TimerSteps();
  TimerSteps(const TimerSteps&) = delete;
  TimerSteps& operator=(const TimerSteps&) = delete;
  bool Done() const { return done_; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  std::function<bool()> step_;
  UINT_PTR timer_ = 0;
  bool done_ = false;
};

// Presses a button as a click would (WM_COMMAND BN_CLICKED to its parent).
void Press(HWND button);
// The text of a control or window.
std::wstring TextOf(HWND window);
// The font height of a window's font (WM_GETFONT), as its LOGFONT holds it.
int FontHeightOf(HWND window);
// Client rectangle of a window in its own coordinates: width and height.
SIZE ClientSize(HWND window);
// Position and size of a control in its parent's client coordinates.
RECT PlaceOf(HWND control);
// Pumps messages until done answers true or timeoutMs passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
// Writes a screenshot of a window to path (a .bmp), for a person to look at.
void SaveWindowPicture(HWND window, const std::wstring& path);
// The folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();
// build/.../tests/shots/<name>.bmp, the folder made when missing.
std::wstring ShotPath(const std::wstring& name);

}  // namespace quillspan::testing
