#include "ui/progress_window.h"

#include <commctrl.h>

#include "win/controls.h"
#include "win/cursor.h"
#include "win/font.h"
#include "win/locale_format.h"
#include "win/message_pump.h"

namespace quillspan {
namespace {

constexpr int kClientWidth = 465;

void SetTextIfChanged(HWND control, const std::wstring& text) {
  // Rewriting an unchanged label on every refill would only make it flicker.
  if (win::ControlText(control) != text) win::SetLabelText(control, text);
}

}  // namespace

ProgressWindow::ProgressWindow(bool& stopRequested, win::Language language)
    : Form({.className = L"TfmZStatus",
            .caption = win::InLanguage(language, L"Andamento da compress\u00E3o/descompress\u00E3o",
                                       L"Compression/extraction progress"),
            .clientWidth = kClientWidth,
            .clientHeight = 176,
            .border = win::FormBorder::ToolWindow,
            .systemMenu = false,
            .stayOnTop = true}),
      stopRequested_(stopRequested),
      language_(language) {}

void ProgressWindow::CreateControls() {
  HWND w = Handle();
  win::CreatePushButton(w, kCancelButton, {372, 144, 75, 23},
                        win::InLanguage(language_, L"&Cancelar", L"&Cancel"));
  win::CreateFixedLabel(w, kFileCaption, {8, 6, 102, 13},
                        win::InLanguage(language_, L"Arquivo em processo:", L"Current file:"));
  win::CreateFittedLabel(w, kFileLine, 30, 24, L"lbFileNow");
  win::CreateFixedLabel(w, kFolderCaption, {8, 46, 30, 13},
                        win::InLanguage(language_, L"Pasta:", L"Folder:"));
  win::CreateFittedLabel(w, kFolderLine, 30, 64, L"lbFolderNow");
  // The counts line and the bar span the designed client width less a margin of 10 on each
  // side.
  const int width = kClientWidth - 20;
  win::CreateFixedLabel(w, kCountsLine, {10, 92, width, 13}, L"lbJobDone", true, true);
  win::CreateProgressBar(w, kProgressBar, {10, 118, width, 12});
}

void ProgressWindow::OnShow() {
  SetWindowTextW(Handle(), CaptionText.c_str());
  RefreshStatus();
}

int ProgressWindow::BarPosition(std::int32_t done, std::int32_t total) {
  if (total <= 0) return -1;
  const int percent = win::RoundHalfEven(static_cast<double>(done) / total * 100.0);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void ProgressWindow::RefreshStatus() {
  const std::wstring done = win::FormatNumber(DoneBytes, 0);
  const std::wstring total = win::FormatNumber(TotalBytes, 0);
  SetTextIfChanged(Control(kCountsLine),
                   language_ == win::Language::English
                       ? done + L" of " + total + L" bytes processed"
                       : done + L" bytes processados de " + total + L" bytes a processar");
  SetTextIfChanged(Control(kFileLine), FileLine);
  SetTextIfChanged(Control(kFolderLine), FolderLine);
  const int position = BarPosition(DoneBytes, TotalBytes);
  if (position >= 0) SendMessageW(Control(kProgressBar), PBM_SETPOS, position, 0);
}

void ProgressWindow::RepaintNow() {
  // Only what changed was invalidated (a label whose text changed, the bar): repainting
  // the whole window each time would cost a frame's worth of drawing under Wine.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void ProgressWindow::RefreshAndPump() {
  RefreshStatus();
  RepaintNow();
  win::PumpPendingMessages();
}

void ProgressWindow::KeepUp() {
  if (pacer_.Due()) RefreshAndPump();
}

void ProgressWindow::ShowLatest() {
  RefreshStatus();
  RepaintNow();
  pacer_.Restart();
}

void ProgressWindow::OnCancelClicked() {
  // Once per run: the button does not come back.
  EnableWindow(Control(kCancelButton), FALSE);
  stopRequested_ = true;
  win::SetScreenCursor(win::CursorShape::Wait);
}

bool ProgressWindow::OnCommand(int id, int code, HWND) {
  if (id == kCancelButton && code == BN_CLICKED) {
    OnCancelClicked();
    return true;
  }
  return false;
}

}  // namespace quillspan
