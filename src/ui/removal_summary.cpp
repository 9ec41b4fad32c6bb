#include "ui/removal_summary.h"

#include "win/controls.h"

namespace quillspan {

RemovalSummary::RemovalSummary(win::Language language)
    : Form({.className = L"TfmSumary",
            .caption =
                win::InLanguage(language, L"Sum\u00E1rio de impossibilidades", L"Removal summary"),
            .clientWidth = 301,
            .clientHeight = 270,
            .border = win::FormBorder::Dialog}) {}

void RemovalSummary::CreateControls() {
  HWND w = Handle();
  win::CreateReadOnlyMemo(w, kLinesMemo, {0, 0, 301, 240});
  // The bottom strip is 30 pixels high, aligned to the bottom edge.
  win::CreateTopLineBevel(w, kButtonStrip, {0, 270 - 30, 301, 30});
  win::CreatePushButton(w, kOkButton, {222, 246, 75, 19}, L"&OK");
}

void RemovalSummary::OnShow() {
  // Without a list, filled_ stays false, so a later show can still fill the memo.
  if (filled_ || !Lines) return;
  filled_ = true;
  std::wstring text;
  for (const std::wstring& line : *Lines) {
    // The edit control breaks lines only at CR LF; "a" and "b" become "a\r\nb", with no trailing
    // break.
    if (!text.empty()) text += L"\r\n";
    text += line;
  }
  win::SetControlText(Control(kLinesMemo), text);
}

bool RemovalSummary::OnCommand(int id, int code, HWND) {
  if (id == kOkButton && code == BN_CLICKED) {
    EndModal(IDOK);
    return true;
  }
  return false;
}

}  // namespace quillspan
