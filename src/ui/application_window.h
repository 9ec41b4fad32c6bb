#pragma once
// The application's own window: it carries the application title on the task bar and owns
// the main window, as a toolkit's application object does. It has no size, so it is never
// seen; minimizing the main window minimizes it (which hides the windows it owns), and
// activating it from the task bar passes the activation on to the window in front.
#include <string>

#include "win/window.h"

namespace quillspan {

class ApplicationWindow : public win::Window {
 public:
  explicit ApplicationWindow(const std::wstring& title);
  // The window that gets the activation and close requests from the task bar.
  void SetMainWindow(HWND main) { main_ = main; }
  void Minimize();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND main_ = nullptr;
};

}  // namespace quillspan
