/*
 * Takes the place of a real screen in tests: messages and the latest summary are recorded, and
 * message answers come from a queue or, once it is empty, from fixed defaults. The remaining
 * overrides do nothing or return an empty or zero value, so no window is needed.
 */
#pragma once
// A Screen that records what the code under test asks of it and answers from a script.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "extract/screen.h"

namespace quillspan::testing {

class FakeScreen : public Screen {
 public:
  std::vector<std::pair<int, std::wstring>> messages;
  std::deque<int> answers;  // message answers in order; IDOK/IDYES when empty
  std::vector<std::wstring> summary;

  int ShowMessage(int number, const std::wstring& argument) override {
    messages.emplace_back(number, argument);
    // 6 is IDYES and 1 is IDOK.
    if (answers.empty()) return number == 1 || number == 12 || number == 35 ? 6 : 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int AskOverwrite(const std::wstring&, const std::wstring&, std::int32_t) override { return 0; }
  // The flag passed by reference is left as the caller set it.
  void OpenProgress(const std::wstring&, std::int32_t, bool&) override {}
  void RefreshProgress(const std::wstring&, const std::wstring&, std::int32_t) override {}
  void ProgressTick() override {}
  void CloseProgress() override {}
  void PumpMessages() override {}
  void SetCursor(CursorKind) override {}
  // Replaces the earlier lines, so just the last summary can be checked.
  void ShowSummary(const std::vector<std::wstring>& lines) override { summary = lines; }
  std::wstring DestinationText() override { return {}; }
  void SetDestinationText(const std::wstring&) override {}
  std::wstring TreeSelectedPath() override { return {}; }
  void RebuildTreeAndSelect(const std::wstring&) override {}
};

}  // namespace quillspan::testing
