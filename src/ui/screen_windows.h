#pragma once
// The screen of the extract action and its undo, over the real windows:
// message boxes, the overwrite prompt, the progress window, the summary window, the
// destination box and the folder tree of the main window.
#include <memory>

#include "extract/screen.h"
#include "win/ui_language.h"

namespace quillspan {

class MainWindow;
class ProgressWindow;

class ScreenWindows final : public Screen {
 public:
  // language: of every window and message shown.
  ScreenWindows(MainWindow& main, win::Language language);
  ~ScreenWindows() override;

  int ShowMessage(int number, const std::wstring& argument) override;
  int AskOverwrite(const std::wstring& oldPath, const std::wstring& newName,
                   std::int32_t newTime) override;
  void OpenProgress(const std::wstring& caption, std::int64_t totalBytes,
                    bool& stopRequested) override;
  void RefreshProgress(const std::wstring& fileLine, const std::wstring& folderLine,
                       std::int64_t doneBytes) override;
  void RefreshAndPump() override;
  void CloseProgress() override;
  void PumpMessages() override;
  void SetCursor(CursorKind cursor) override;
  void ShowSummary(const std::vector<std::wstring>& lines) override;
  std::wstring DestinationText() override;
  std::wstring ProposedDestination() override;
  void SetDestinationText(const std::wstring& text) override;
  std::wstring TreeSelectedPath() override;
  void RebuildTreeAndSelect(const std::wstring& path) override;

 private:
  MainWindow& main_;
  win::Language language_;
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace quillspan
