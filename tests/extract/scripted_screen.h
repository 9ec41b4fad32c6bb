#pragma once
// A Screen for tests: answers from a script, records everything the engine showed, and
// keeps a log of events in order. Every file operation stays real.
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "extract/screen.h"

namespace quillspan::test {

struct ShownMessage {
  int number;
  std::wstring argument;
  bool operator==(const ShownMessage&) const = default;
};
// Readable failures: "message 13 (C:\...)".
void PrintTo(const ShownMessage& message, std::ostream* out);

struct ShownPrompt {
  std::wstring oldPath, newName;
  std::int32_t newTime;
  std::wstring progressFileLine;  // what the progress window showed while it was open
};

struct ProgressLine {
  std::wstring fileLine, folderLine;
  std::int64_t doneBytes;
  bool operator==(const ProgressLine&) const = default;
};

class ScriptedScreen : public Screen {
 public:
  // --- the script ---
  // Answers per message number, used in order; when none is left, questions (1, 2, 5, 12,
  // 34, 35) are answered Yes and the others OK.
  std::map<int, std::deque<int>> answers;
  // Choices for the overwrite prompt, in order; 0 ("Sim") when none is left.
  std::deque<int> overwriteChoices;
  std::wstring destinationText;
  std::wstring proposedDestination;
  std::wstring treeSelection;
  // The progress window's cancel button is pressed during this RefreshAndPump (1 is the
  // first); 0: never.
  int cancelAtTick = 0;
  // Runs inside every PumpMessages (after the pump is logged).
  std::function<void()> onPump;

  // --- what was seen ---
  std::vector<ShownMessage> messages;
  std::vector<ShownPrompt> prompts;
  std::vector<ProgressLine> progress;
  std::vector<CursorKind> cursors;
  std::vector<std::vector<std::wstring>> summaries;
  std::vector<std::wstring> rebuilt;  // paths selected after a rebuild
  std::wstring progressCaption;
  std::int64_t progressTotal = -1;
  int ticks = 0;
  bool progressOpen = false;
  // "message N", "prompt", "open progress", "close progress", "summary", "rebuild",
  // "cursor default|appstarting|wait", in order.
  std::vector<std::string> log;

  std::vector<int> MessageNumbers() const;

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
  std::wstring DestinationText() override { return destinationText; }
  std::wstring ProposedDestination() override { return proposedDestination; }
  void SetDestinationText(const std::wstring& text) override;
  std::wstring TreeSelectedPath() override { return treeSelection; }
  void RebuildTreeAndSelect(const std::wstring& path) override;

 private:
  bool* stopRequested_ = nullptr;
};

}  // namespace quillspan::test
