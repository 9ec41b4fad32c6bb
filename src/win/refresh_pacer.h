#pragma once
// Lets a frequent caller act at most once per interval. A window repainted on every call
// of a busy loop spends its time drawing what nobody can see: under Wine each synchronous
// repaint costs milliseconds, and an extraction asks for thousands.
#include <windows.h>

namespace quillspan::win {

class RefreshPacer {
 public:
  explicit RefreshPacer(ULONGLONG intervalMs) : intervalMs_(intervalMs) {}

  // True on the first call, then once the interval has passed since the last true.
  bool Due() {
    const ULONGLONG now = GetTickCount64();
    if (started_ && now - last_ < intervalMs_) return false;
    started_ = true;
    last_ = now;
    return true;
  }

  // Counts the interval from now, after something acted outside the pacer.
  void Restart() {
    started_ = true;
    last_ = GetTickCount64();
  }

 private:
  ULONGLONG intervalMs_;
  ULONGLONG last_ = 0;
  bool started_ = false;
};

}  // namespace quillspan::win
