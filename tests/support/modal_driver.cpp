/*
 * Lets a test act on windows while a message loop runs: TimerSteps calls its step from a thread
 * timer, and free functions press buttons, read texts and places, pump messages and save pictures.
 * A timer callback receives only an id, so the map behind Timers() leads from the id to its object
 * and must change together with each SetTimer and KillTimer. That map has no lock, so TimerSteps
 * objects belong on one thread.
 */
#include "modal_driver.h"

#include <map>
#include <vector>

#include "win/handle.h"
#include "win/message_pump.h"

namespace quillspan::testing {
namespace {

std::map<UINT_PTR, TimerSteps*>& Timers() {
  static std::map<UINT_PTR, TimerSteps*> timers;
  return timers;
}

}  // namespace

std::wstring ProgramFolder() {
  wchar_t exe[MAX_PATH];
  std::wstring path(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH));
  // Without a backslash rfind gives npos, and npos + 1 is 0, so the result is empty.
  return path.substr(0, path.rfind(L'\\') + 1);
}

std::wstring ShotPath(const std::wstring& name) {
  std::wstring folder = ProgramFolder() + L"shots";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\" + name + L".bmp";
}

TimerSteps::TimerSteps(std::function<bool()> step, UINT intervalMs) : step_(std::move(step)) {
  // Without a window SetTimer ignores the id passed in and returns a new one, which becomes the
  // key in the map.
  timer_ = SetTimer(nullptr, 0, intervalMs, OnTimer);
  Timers()[timer_] = this;
}

TimerSteps::~TimerSteps() {
  // timer_ is 0 while the step runs and after it has finished; there is nothing to unregister
  // then.
  if (timer_) {
    KillTimer(nullptr, timer_);
    Timers().erase(timer_);
  }
}

void CALLBACK TimerSteps::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer message already queued can still arrive after KillTimer. Its id is no longer in the
  // map, so it is dropped before a destroyed object could be reached.
  auto it = Timers().find(id);
  if (it == Timers().end()) return;
  TimerSteps* self = it->second;
  if (self->done_) return;
  // Kill first: the step may open a modal loop of its own.
  KillTimer(nullptr, id);
  Timers().erase(id);
  self->timer_ = 0;
  if (self->step_()) {
    self->done_ = true;
  } else {
    // The new timer gets an id of its own and has to be registered again. Its 20 ms start only
    // after the step has returned, so steps never overlap.
    self->timer_ = SetTimer(nullptr, 0, 20, OnTimer);
    Timers()[self->timer_] = self;
  }
}

void Press(HWND button) {
  // SendMessageW returns once the parent has handled the click, so a button that opens a modal
  // window holds Press until that window closes.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[2048];
  const int n = GetWindowTextW(window, buffer, 2048);
  return std::wstring(buffer, n > 0 ? n : 0);
}

int FontHeightOf(HWND window) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return 0;
  return lf.lfHeight;
}

SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

RECT PlaceOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // A RECT is passed as its two corner points; the null window stands for screen coordinates.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start > timeoutMs) return false;
    win::PumpPendingMessages();
    // Waits at most 10 ms, so done is asked again even when no message comes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void SaveWindowPicture(HWND window, const std::wstring& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // A window of ours is brought up to date first; another program's paints on its own.
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == GetCurrentProcessId()) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  // Copied from the screen, so anything lying over the window is in the picture too.
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context.
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Bitmap rows are padded to 4 bytes: a width of 5 takes 15 bytes, and (15 + 3) & ~3 gives 16.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * h);
  GetDIBits(memory, bitmap, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  win::UniqueFile out(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!out) return;
  DWORD written;
  WriteFile(out.get(), &file, sizeof file, &written, nullptr);
  WriteFile(out.get(), &info, sizeof info, &written, nullptr);
  WriteFile(out.get(), pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
}

}  // namespace quillspan::testing
