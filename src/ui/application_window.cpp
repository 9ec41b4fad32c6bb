#include "ui/application_window.h"

namespace quillspan {

ApplicationWindow::ApplicationWindow(const std::wstring& title) {
  CreateParams p;
  p.className = L"QuillspanApplication";
  p.title = title.c_str();
  p.style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
  p.x = GetSystemMetrics(SM_CXSCREEN) / 2;
  p.y = GetSystemMetrics(SM_CYSCREEN) / 2;
  p.width = 0;
  p.height = 0;
  CreateWindowFor(p);
  // Shown, so that the task bar lists it, but with no size and never activated by this.
  SetWindowPos(Handle(), nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ApplicationWindow::Minimize() { ShowWindow(Handle(), SW_MINIMIZE); }

LRESULT ApplicationWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        // Active from the task bar: the window in front (a modal one, if open) takes over.
        HWND front = GetLastActivePopup(Handle());
        if (front && front != Handle() && IsWindowEnabled(front)) SetActiveWindow(front);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace quillspan
