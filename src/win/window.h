#pragma once
// Base of every window of ours: one class per window, a static procedure that finds the
// object from lpCreateParams at WM_NCCREATE and forwards to HandleMessage. No exception
// leaves a window procedure.
#include <windows.h>

namespace quillspan::win {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  struct CreateParams {
    const wchar_t* className;
    DWORD exStyle = 0;
    const wchar_t* title = L"";
    DWORD style = WS_OVERLAPPEDWINDOW;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    HWND parent = nullptr;  // the owner, for a top-level window
  };
  // Registers the class on first use and creates the window. Throws on failure.
  void CreateWindowFor(const CreateParams& params);

  // The default passes everything to DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Called once the handle is gone (WM_NCDESTROY).
  virtual void OnDestroyed() {}

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace quillspan::win
