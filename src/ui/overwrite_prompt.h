#pragma once
// OverwritePrompt: asks whether a packaged file replaces an existing one. Made for one file,
// shown modally, destroyed right after; the answer is an index into the seven choices.
#include <cstdint>
#include <string>

#include "win/form.h"
#include "win/ui_language.h"

namespace quillspan {

class OverwritePrompt : public win::Form {
 public:
  enum ControlId {
    kReplaceCaption = 101,
    kOldFileLine,
    kByCaption,
    kNewFileLine,
    kPicture,
    kChoiceList,
    kConfirmButton,
  };
  static constexpr int kChoiceCount = 7;

  // choice: the caller's integer, read when shown to preselect that item and written with
  // the chosen index when the user confirms.
  explicit OverwritePrompt(int& choice, win::Language language = win::Language::Portuguese);

  std::wstring OldPath;      // the existing file, full path
  std::wstring NewName;      // the packaged file's name
  std::int32_t NewTime = 0;  // its stored MS-DOS time

 protected:
  void CreateControls() override;
  void OnShow() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnDpiChanged() override;

 private:
  // The list's items take the designed height at the window's resolution.
  void SetItemHeight();
  // Widens the window (never narrows it) so that the longer file line fits.
  void FitFileLines();
  void OnConfirmClicked();
  void OnChoiceListKey(WPARAM key);
  static LRESULT CALLBACK ListKeys(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);

  int& choice_;
  win::Language language_;
};

// The picture of the prompt, designed at 30 x 30 and drawn to the size of area: two sheets,
// the rear one struck out, arrows between.
void PaintReplaceFilePicture(HDC dc, const RECT& area);

}  // namespace quillspan
