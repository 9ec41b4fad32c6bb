/*
 * Builds a fixed-size dialog and, when it is shown, joins the caller's lines into its memo; OK
 * ends the modal showing with IDOK.
 */
#include "launch/summary_window.h"

#include "win/controls.h"

namespace quillspan {

TfmSumary::TfmSumary()
    : Form({.className = L"TfmSumary",
            .caption = L"Sum\u00E1rio de impossibilidades",
            .clientWidth = 301,
            .clientHeight = 270,
            .border = win::FormBorder::Dialog}) {}

void TfmSumary::CreateControls() {
  HWND w = Handle();
  win::CreateReadOnlyMemo(w, kMmText, {0, 0, 301, 240});
  // The bottom strip is 30 pixels high, aligned to the bottom edge.
  win::CreateTopLineBevel(w, kBevel1, {0, 270 - 30, 301, 30});
  win::CreatePushButton(w, kBtOK, {222, 246, 75, 19}, L"&OK");
}

void TfmSumary::OnShow() {
  // A null Summary leaves filled_ false, so a later showing can still fill the memo.
  if (filled_ || !Summary) return;
  filled_ = true;
  std::wstring text;
  for (const std::wstring& line : *Summary) {
    // The lines "a" and "b" become a, CR LF, b, with no break at the end.
    if (!text.empty()) text += L"\r\n";
    text += line;
  }
  win::SetControlText(Control(kMmText), text);
}

bool TfmSumary::OnCommand(int id, int code, HWND) {
  if (id == kBtOK && code == BN_CLICKED) {
    EndModal(IDOK);
    return true;
  }
  return false;
}

}  // namespace quillspan
