#pragma once
// The hourglass over slow disk reads: shown from the first Show() on, and replaced on
// every path by the cursor that was there before it.
#include <windows.h>

namespace quillspan::dirtree {

class HourglassCursor {
 public:
  HourglassCursor() = default;
  ~HourglassCursor() {
    if (shown_) SetCursor(previous_);
  }
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;

  void Show() {
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (!shown_) previous_ = before;
    shown_ = true;
  }

 private:
  bool shown_ = false;
  HCURSOR previous_ = nullptr;
};

}  // namespace quillspan::dirtree
