/*
 * Plays the user's side of the engine's screen calls. A message or overwrite prompt takes its
 * answer from the front of a queue the test filled, or a fixed one once that queue is empty. Calls
 * are recorded by kind, and a shared log keeps the order across kinds; progress lines and ticks
 * stay out of it.
 */
#include "scripted_screen.h"

#include <string>

#include "win/text.h"

namespace quillspan::test {

void PrintTo(const ShownMessage& message, std::ostream* out) {
  *out << "message " << message.number << " (" << win::WideToUtf8(message.argument) << ")";
}

std::vector<int> ScriptedScreen::MessageNumbers() const {
  std::vector<int> numbers;
  for (const auto& m : messages) numbers.push_back(m.number);
  return numbers;
}

int ScriptedScreen::ShowMessage(int number, const std::wstring& argument) {
  messages.push_back({number, argument});
  log.push_back("message " + std::to_string(number));
  // Indexing the map creates an empty queue for an unscripted number, and the reference makes
  // pop_front use up the stored answer.
  auto& queue = answers[number];
  if (!queue.empty()) {
    const int answer = queue.front();
    queue.pop_front();
    return answer;
  }
  // With one IDNO scripted for message 2, its first showing returns IDNO and the second gets IDYES
  // here.
  switch (number) {
    case 1:
    case 2:
    case 5:
    case 12:
    case 34:
    case 35:
      return IDYES;
    default:
      return IDOK;
  }
}

int ScriptedScreen::AskOverwrite(const std::wstring& oldPath, const std::wstring& newName,
                                 std::int32_t newTime) {
  // A prompt may come before any progress line, and back() on an empty vector is undefined.
  prompts.push_back({oldPath, newName, newTime, progress.empty() ? L"" : progress.back().fileLine});
  log.push_back("prompt");
  if (overwriteChoices.empty()) return 0;
  const int choice = overwriteChoices.front();
  overwriteChoices.pop_front();
  return choice;
}

void ScriptedScreen::OpenProgress(const std::wstring& caption, std::int64_t totalBytes,
                                  bool& stopRequested) {
  progressCaption = caption;
  progressTotal = totalBytes;
  progressOpen = true;
  // The caller's flag must outlive the window, since RefreshAndPump writes through this pointer
  // until CloseProgress clears it.
  stopRequested_ = &stopRequested;
  log.push_back("open progress");
}

void ScriptedScreen::RefreshProgress(const std::wstring& fileLine, const std::wstring& folderLine,
                                     std::int64_t doneBytes) {
  progress.push_back({fileLine, folderLine, doneBytes});
}

void ScriptedScreen::RefreshAndPump() {
  ++ticks;
  // Ticks run on across progress windows. Counting before comparing means that 0 cannot match.
  if (ticks == cancelAtTick && stopRequested_) *stopRequested_ = true;
}

void ScriptedScreen::CloseProgress() {
  progressOpen = false;
  stopRequested_ = nullptr;
  log.push_back("close progress");
}

void ScriptedScreen::PumpMessages() {
  if (onPump) onPump();
}

void ScriptedScreen::SetCursor(CursorKind cursor) {
  cursors.push_back(cursor);
  log.push_back(cursor == CursorKind::Default ? "cursor default"
                : cursor == CursorKind::Wait  ? "cursor wait"
                                              : "cursor appstarting");
}

void ScriptedScreen::ShowSummary(const std::vector<std::wstring>& lines) {
  summaries.push_back(lines);
  log.push_back("summary");
}

void ScriptedScreen::SetDestinationText(const std::wstring& text) {
  destinationText = text;
  log.push_back("set destination");
}

void ScriptedScreen::RebuildTreeAndSelect(const std::wstring& path) {
  rebuilt.push_back(path);
  log.push_back("rebuild");
}

}  // namespace quillspan::test
