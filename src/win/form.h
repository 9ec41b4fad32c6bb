#pragma once
// Base of our forms: a top-level window laid out in fixed pixels, with the one design font
// sized by the font rule, shown modally (the rest of the program disabled until it closes)
// or not, centred on the screen. Derived forms create their controls in CreateControls and
// fill them in OnShow, as a toolkit does.
#include <windows.h>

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

  // Enter presses this button when the focus is not on another push button.
  void SetDefaultButton(int id) { defaultButton_ = id; }
  bool IsModal() const { return modal_; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  FormDesign design_;
  UniqueFont font_;
  int defaultButton_ = 0;
  bool modal_ = false;
  int modalResult_ = 0;
  HWND lastFocus_ = nullptr;
};

}  // namespace quillspan::win
