#include "ui/screen_windows.h"

#include "dirtree/folder_tree.h"
#include "ui/main_window.h"
#include "ui/message_catalogue.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "ui/removal_summary.h"
#include "win/controls.h"
#include "win/cursor.h"
#include "win/message_pump.h"

namespace quillspan {

ScreenWindows::ScreenWindows(MainWindow& main, win::Language language)
    : main_(main), language_(language) {}
ScreenWindows::~ScreenWindows() = default;

int ScreenWindows::ShowMessage(int number, const std::wstring& argument) {
  if (progress_) progress_->ShowLatest();
  return ShowNumberedMessage(number, argument, language_);
}

int ScreenWindows::AskOverwrite(const std::wstring& oldPath, const std::wstring& newName,
                                std::int32_t newTime) {
  if (progress_) progress_->ShowLatest();
  int choice = 0;
  OverwritePrompt prompt(choice, language_);
  prompt.Create(main_.Handle());
  prompt.OldPath = oldPath;
  prompt.NewName = newName;
  prompt.NewTime = newTime;
  prompt.ShowModal();
  return choice;
}

void ScreenWindows::OpenProgress(const std::wstring& caption, std::int64_t totalBytes,
                                 bool& stopRequested) {
  auto progress = std::make_unique<ProgressWindow>(stopRequested, language_);
  progress->Create(main_.Handle());
  progress->CaptionText = caption;
  progress->TotalBytes = totalBytes;
  progress->DoneBytes = 0;
  progress->Show();
  progress->RepaintNow();
  progress_ = std::move(progress);
}

void ScreenWindows::RefreshProgress(const std::wstring& fileLine, const std::wstring& folderLine,
                                    std::int64_t doneBytes) {
  if (!progress_) return;
  progress_->FileLine = fileLine;
  progress_->FolderLine = folderLine;
  progress_->DoneBytes = doneBytes;
  progress_->KeepUp();
}

void ScreenWindows::RefreshAndPump() {
  if (progress_) progress_->KeepUp();
}

void ScreenWindows::CloseProgress() { progress_.reset(); }

void ScreenWindows::PumpMessages() {
  // While a run shows its progress, the loop runs at the window's pace.
  if (progress_) {
    progress_->KeepUp();
  } else {
    win::PumpPendingMessages();
  }
}

void ScreenWindows::SetCursor(CursorKind cursor) {
  switch (cursor) {
    case CursorKind::Default:
      win::SetScreenCursor(win::CursorShape::Default);
      break;
    case CursorKind::AppStarting:
      win::SetScreenCursor(win::CursorShape::AppStarting);
      break;
    case CursorKind::Wait:
      win::SetScreenCursor(win::CursorShape::Wait);
      break;
  }
}

void ScreenWindows::ShowSummary(const std::vector<std::wstring>& lines) {
  RemovalSummary summary(language_);
  summary.Lines = &lines;
  summary.Create(main_.Handle());
  summary.ShowModal();
}

std::wstring ScreenWindows::DestinationText() {
  return win::ControlText(main_.Control(MainWindow::kSelectionEdit));
}

std::wstring ScreenWindows::ProposedDestination() { return main_.ProposedDestination(); }

void ScreenWindows::SetDestinationText(const std::wstring& text) {
  HWND box = main_.Control(MainWindow::kSelectionEdit);
  win::SetControlText(box, text);
  // Paints the new text at once, ahead of the queued messages handled next.
  UpdateWindow(box);
  win::PumpPendingMessages();
}

std::wstring ScreenWindows::TreeSelectedPath() { return main_.Tree().SelectedPath(); }

void ScreenWindows::RebuildTreeAndSelect(const std::wstring& path) {
  // Rebuilt first, so that the path is looked up among the folders as they are now.
  main_.Tree().Rebuild();
  main_.Tree().SelectPath(path);
}

}  // namespace quillspan
