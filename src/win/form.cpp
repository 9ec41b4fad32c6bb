#include "win/form.h"

#include <iterator>
#include <vector>

#include "win/cursor.h"
#include "win/dpi.h"
#include "win/font.h"
#include "win/message_pump.h"

namespace quillspan::win {
namespace {

struct FrameStyle {
  DWORD style;
  DWORD exStyle;
};

// WS_VISIBLE is left out, so the window stays hidden until Show. The minimize box is honoured for
// the Single border alone.
FrameStyle StyleFor(const FormDesign& d) {
  FrameStyle f{WS_CAPTION | WS_CLIPCHILDREN, d.stayOnTop ? DWORD(WS_EX_TOPMOST) : DWORD(0)};
  if (d.systemMenu) f.style |= WS_SYSMENU;
  switch (d.border) {
    case FormBorder::Dialog:
      f.style |= WS_POPUP;
      f.exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case FormBorder::ToolWindow:
      f.style |= WS_POPUP;
      f.exStyle |= WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
      break;
    case FormBorder::Single:
      f.style |= WS_OVERLAPPED | WS_BORDER;
      if (d.minimizeBox) f.style |= WS_MINIMIZEBOX;
      break;
  }
  return f;
}

BOOL CALLBACK CollectEnabledWindow(HWND hwnd, LPARAM lParam) {
  auto* windows = reinterpret_cast<std::vector<HWND>*>(lParam);
  // The first element is the form itself, put there by ShowModal. Windows that are already
  // disabled are skipped, so a nested modal form does not enable, when it ends, what an outer one
  // had disabled.
  if (hwnd != windows->front() && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    windows->push_back(hwnd);
  }
  return TRUE;
}

}  // namespace

void Form::Create(HWND owner) {
  const FrameStyle frame = StyleFor(design_);
  RECT outer{0, 0, design_.clientWidth, design_.clientHeight};
  AdjustWindowRectEx(&outer, frame.style, FALSE, frame.exStyle);
  CreateParams p;
  p.className = design_.className;
  p.exStyle = frame.exStyle;
  p.title = design_.caption;
  p.style = frame.style;
  p.x = 0;
  p.y = 0;
  p.width = outer.right - outer.left;
  p.height = outer.bottom - outer.top;
  p.parent = owner;
  CreateWindowFor(p);
  // A window's resolution is its screen's, known once it exists.
  dpi_ = WindowDpi(Handle());
  if (dpi_ != kDesignDpi) {
    const SIZE size = OuterSize();
    sizingToDesign_ = true;
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    sizingToDesign_ = false;
  }
  OnWindowCreated();
  font_ = CreateDesignFont(FontHeight());
  CreateControls();
}

void Form::RecordDesign(HWND control, Bounds designed) {
  if (designCount_ < static_cast<int>(std::size(designs_)))
    designs_[designCount_++] = {control, designed};
}

int Form::Scaled(int designed) const { return ScaleToDpi(designed, dpi_); }

SIZE Form::OuterSize() const {
  const FrameStyle frame = StyleFor(design_);
  RECT outer{0, 0, Scaled(design_.clientWidth), Scaled(design_.clientHeight)};
  AdjustFrameForDpi(outer, frame.style, frame.exStyle, dpi_);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

int Form::FontHeight() const {
  return design_.fontRule == FontRule::MainWindow ? MainWindowFontHeight(kDesignedFontHeight, dpi_)
                                                  : DialogFontHeight(kDesignedFontHeight, dpi_);
}

void Form::ApplyDpi(int dpi, POINT topLeft) {
  dpi_ = dpi;
  sizingToDesign_ = true;
  // Our own size for the suggested place: the designed one, exactly, at the new resolution.
  const SIZE size = OuterSize();
  SetWindowPos(Handle(), nullptr, topLeft.x, topLeft.y, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  UniqueFont font = CreateDesignFont(FontHeight());
  for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  // The old font goes only now that no control draws with it.
  font_ = std::move(font);
  for (int i = 0; i < designCount_; ++i) {
    const Design& design = designs_[i];
    if (!IsWindow(design.control)) continue;
    MoveControl(design.control, ScaledBounds(design.bounds, dpi_));
    RefitLabel(design.control);
  }
  OnDpiChanged();
  sizingToDesign_ = false;
  InvalidateRect(Handle(), nullptr, TRUE);
}

int Form::ShowModal() {
  // Modal for the whole program: every other window of this thread takes no input.
  std::vector<HWND> disabled{Handle()};
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow,
                    reinterpret_cast<LPARAM>(&disabled));
  // Drops the form's own handle, which served only as the marker for the enumeration; the form
  // must stay enabled.
  disabled.erase(disabled.begin());
  for (HWND w : disabled) EnableWindow(w, FALSE);

  modal_ = true;
  // Cleared before Show, so that an EndModal called from OnShow still counts and the loop is never
  // entered.
  modalResult_ = 0;
  Show();
  while (modalResult_ == 0) {
    if (!PumpPendingMessages()) {
      modalResult_ = IDCANCEL;  // the program is quitting
      break;
    }
    // Checked again because a handler just dispatched may have ended the form; waiting then would
    // block until some unrelated message came.
    if (modalResult_ == 0) WaitMessage();
  }
  // Enable the others before hiding, so that activation returns to the owner.
  for (HWND w : disabled) EnableWindow(w, TRUE);
  ShowWindow(Handle(), SW_HIDE);
  modal_ = false;
  return modalResult_;
}

void Form::Show() {
  // Runs before centring, so a width changed in OnShow is taken into account.
  OnShow();
  CenterOnScreen();
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  if (HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE)) SetFocus(first);
}

void Form::SetOuterWidth(int width) {
  RECT r;
  GetWindowRect(Handle(), &r);
  SetWindowPos(Handle(), nullptr, 0, 0, width, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::OuterWidth() const {
  RECT r;
  GetWindowRect(Handle(), &r);
  return r.right - r.left;
}

int Form::ClientWidth() const {
  RECT r;
  GetClientRect(Handle(), &r);
  // A client rectangle starts at 0, so its right edge is the width.
  return r.right;
}

void Form::CenterOnScreen() {
  RECT r;
  GetWindowRect(Handle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form::OnCommand(int, int, HWND) { return false; }

void Form::OnCloseRequest() {
  if (modal_) {
    EndModal(IDCANCEL);
  } else {
    ShowWindow(Handle(), SW_HIDE);
  }
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.get());
    case kLayoutDpiMessage:
      return dpi_;
    case kDesignedPlaceMessage:
      RecordDesign(reinterpret_cast<HWND>(wParam), *reinterpret_cast<const Bounds*>(lParam));
      return 0;
    case WM_DPICHANGED: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      ApplyDpi(HIWORD(wParam), {suggested.left, suggested.top});
      return 0;
    }
    case DM_GETDEFID:
      if (defaultButton_) return MAKELRESULT(defaultButton_, DC_HASDEFID);
      return 0;
    case WM_COMMAND:
      if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
      break;
    case WM_CLOSE:
      OnCloseRequest();
      return 0;
    case WM_SETCURSOR:
      if (ApplyScreenCursor()) return TRUE;
      break;
    case WM_CTLCOLORSTATIC: {
      // A read-only edit keeps the window colour, as a memo does, not the dialog grey.
      HWND control = reinterpret_cast<HWND>(lParam);
      wchar_t className[8];
      if (GetClassNameW(control, className, 8) && lstrcmpiW(className, L"Edit") == 0) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    }
    case WM_ACTIVATE:
      // Give the focus back to the control that had it before another window was active.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace quillspan::win
