#pragma once
// What the extract action and its undo need from the screen. The real windows implement
// it (ui/); tests give scripted answers while every file operation is real. Everything
// here runs on the GUI thread.
#include <cstdint>
#include <string>
#include <vector>

namespace quillspan {

enum class CursorKind { Default, AppStarting, Wait };

class Screen {
 public:
  virtual ~Screen() = default;

  // Numbered message box; returns the button: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7.
  virtual int ShowMessage(int number, const std::wstring& argument) = 0;

  // The overwrite prompt for an existing file; returns the chosen index (0 "Sim" ...
  // 6 "Cancelar processo"), 0 when the prompt was closed some other way.
  virtual int AskOverwrite(const std::wstring& oldPath, const std::wstring& newName,
                           std::int32_t newTime) = 0;

  // The progress window of one run. Its cancel button sets stopRequested, which must
  // outlive the window.
  virtual void OpenProgress(const std::wstring& caption, std::int64_t totalBytes,
                            bool& stopRequested) = 0;
  // Gives the window the lines and count. It shows them at the pace a person can follow
  // (tens of times a second), and always before a prompt or message comes up.
  virtual void RefreshProgress(const std::wstring& fileLine, const std::wstring& folderLine,
                               std::int64_t doneBytes) = 0;
  // Bound to the decompressor's refills: repaint and let the message loop run, at the
  // same pace.
  virtual void RefreshAndPump() = 0;
  virtual void CloseProgress() = 0;

  // Handles everything pending in the message loop (while the progress window is open, at
  // its pace: a press of its cancel button is still seen within a fraction of a second).
  virtual void PumpMessages() = 0;
  virtual void SetCursor(CursorKind cursor) = 0;

  // The summary of what could not be removed; modal.
  virtual void ShowSummary(const std::vector<std::wstring>& lines) = 0;

  // The destination edit box and the folder tree of the main window.
  virtual std::wstring DestinationText() = 0;
  // The destination the main window proposed at start-up, as the box first showed it;
  // empty when it proposed none.
  virtual std::wstring ProposedDestination() = 0;
  // Writes the box, repaints the main window and pumps, so the text is seen at once.
  virtual void SetDestinationText(const std::wstring& text) = 0;
  // Full path of the tree's selection, empty when none (drives as "d:\").
  virtual std::wstring TreeSelectedPath() = 0;
  // After a successful run: re-read the tree and select path in it.
  virtual void RebuildTreeAndSelect(const std::wstring& path) = 0;
};

}  // namespace quillspan
