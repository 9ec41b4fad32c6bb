#pragma once
// Base of our forms: a top-level window laid out at its designed pixels (at 96 per inch)
// times its screen's resolution over 96, with the one design font sized by the font rule,
// shown modally (the rest of the program disabled until it closes) or not, centred on the
// screen. Derived forms create their controls in CreateControls and fill them in OnShow, as
// a toolkit does. When the window moves to a screen of another resolution (WM_DPICHANGED)
// it lays itself out again: its size, every control's place, the font.
#include <windows.h>

#include "win/controls.h"
#include "win/handle.h"
#include "win/window.h"

namespace quillspan::win {

enum class FormBorder {
  Dialog,      // fixed size, dialog frame
  ToolWindow,  // fixed size, small caption bar
  Single,      // fixed size, ordinary caption, may have a minimize box
};

enum class FontRule { MainWindow, Dialog };

struct FormDesign {
  const wchar_t* className = L"";
  const wchar_t* caption = L"";
  int clientWidth = 0;
  int clientHeight = 0;
  FormBorder border = FormBorder::Dialog;
  bool systemMenu = true;  // the system menu and its close box
  bool minimizeBox = false;
  bool stayOnTop = false;
  FontRule fontRule = FontRule::Dialog;
};

class Form : public Window {
 public:
  explicit Form(const FormDesign& design) : design_(design) {}

  // Creates the window hidden, with owner as its owner: OnWindowCreated, then the font
  // rule, then CreateControls. Throws on failure.
  void Create(HWND owner);
  // OnShow, then centred and shown; the owner and every other window of the program stay
  // disabled until EndModal (or a close) ends it. Returns the modal result (IDCANCEL when
  // closed through the system menu or when the program is quitting).
  int ShowModal();
  // OnShow, then centred and shown; the rest of the program stays usable.
  void Show();
  void EndModal(int result) { modalResult_ = result; }

  HFONT Font() const { return font_.get(); }
  // The window's pixels per inch, which its layout and font follow.
  int Dpi() const { return dpi_; }
  // A designed length at the window's resolution.
  int Scaled(int designed) const;
  // Keeps a control made without the helpers of win/controls.h at its designed bounds
  // through a change of resolution (they record theirs themselves).
  void RecordDesign(HWND control, Bounds designed);
  HWND Control(int id) const { return GetDlgItem(Handle(), id); }
  void SetOuterWidth(int width);
  int OuterWidth() const;
  int ClientWidth() const;
  void CenterOnScreen();

 protected:
  virtual void OnWindowCreated() {}
  virtual void CreateControls() = 0;
  virtual void OnShow() {}
  // WM_COMMAND of a control (or of Enter/Escape through the dialog keys); true if handled.
  virtual bool OnCommand(int id, int code, HWND control);
  // Every request to close. The default: a modal form ends with IDCANCEL, another hides.
  virtual void OnCloseRequest();
  // After a change of resolution has laid out the window and its recorded controls anew:
  // what else follows the resolution.
  virtual void OnDpiChanged() {}
  // The form is giving itself its designed size at its resolution (when made, or after a
  // change of resolution); the window is otherwise kept at its size.
  bool SizingToDesign() const { return sizingToDesign_; }

  // Enter presses this button when the focus is not on another push button.
  void SetDefaultButton(int id) { defaultButton_ = id; }
  bool IsModal() const { return modal_; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The designed client area at the window's resolution, with its frame.
  SIZE OuterSize() const;
  int FontHeight() const;
  void ApplyDpi(int dpi, POINT topLeft);

  FormDesign design_;
  int dpi_ = 96;
  bool sizingToDesign_ = false;
  // Our windows have a dozen controls at most; a fixed table keeps the stub small.
  struct Design {
    HWND control;
    Bounds bounds;
  };
  Design designs_[16] = {};
  int designCount_ = 0;
  UniqueFont font_;
  int defaultButton_ = 0;
  bool modal_ = false;
  int modalResult_ = 0;
  HWND lastFocus_ = nullptr;
};

}  // namespace quillspan::win
