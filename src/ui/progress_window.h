#pragma once
// ProgressWindow: the progress window of one extraction run. Not modal and on top of the main
// window; its cancel button sets the run's stop flag, which the run reads between files
// and between chunks.
#include <cstdint>
#include <string>

#include "win/form.h"
#include "win/refresh_pacer.h"
#include "win/ui_language.h"

namespace quillspan {

class ProgressWindow : public win::Form {
 public:
  enum ControlId {
    kFileCaption = 101,
    kFileLine,
    kFolderCaption,
    kFolderLine,
    kCountsLine,
    kProgressBar,
    kCancelButton,
  };

  // stopRequested is the run's flag; it must outlive the window.
  explicit ProgressWindow(bool& stopRequested, win::Language language = win::Language::Portuguese);

  std::wstring CaptionText;
  std::wstring FileLine;
  std::wstring FolderLine;
  std::int64_t TotalBytes = 0;
  std::int64_t DoneBytes = 0;

  // Puts the fields on the controls.
  void RefreshStatus();
  // Draws everything that is out of date now, rather than when the loop gets to it.
  void RepaintNow();
  // Refresh, repaint, and let the loop run (where a press of the cancel button arrives
  // while a file is being decompressed).
  void RefreshAndPump();
  // RefreshAndPump at the pace a person can follow, 20 times a second, however often the
  // run calls it: the run asks for it several times per file and per refill, and under
  // Wine a refresh costs milliseconds (a new name resizes its label).
  // The cancel button is still answered within one interval.
  void KeepUp();
  // Shows the fields as they are now, before something else (a prompt, a message) takes
  // the user's eye.
  void ShowLatest();

  // The bar position for done of total: round(done / total * 100), halves to even, kept
  // within the bar's 0 to 100; nothing (-1) when total is 0 or below.
  static int BarPosition(std::int64_t done, std::int64_t total);

 protected:
  void CreateControls() override;
  void OnShow() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  void OnCancelClicked();

  bool& stopRequested_;
  win::Language language_;
  static constexpr ULONGLONG kFrameMs = 50;
  win::RefreshPacer pacer_{kFrameMs};
};

}  // namespace quillspan
