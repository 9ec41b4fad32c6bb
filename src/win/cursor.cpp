#include "win/cursor.h"

#include <windows.h>

namespace quillspan::win {
namespace {

CursorShape current = CursorShape::Default;

HCURSOR SystemCursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::AppStarting:
      return LoadCursorW(nullptr, IDC_APPSTARTING);
    case CursorShape::Wait:
      return LoadCursorW(nullptr, IDC_WAIT);
    case CursorShape::Default:
      break;
  }
  return LoadCursorW(nullptr, IDC_ARROW);
}

}  // namespace

void SetScreenCursor(CursorShape shape) {
  current = shape;
  // Shown at once; the next WM_SETCURSOR keeps it (or, for Default, lets each window
  // choose its own again).
  SetCursor(SystemCursor(shape));
}

CursorShape ScreenCursor() { return current; }

bool ApplyScreenCursor() {
  if (current == CursorShape::Default) return false;
  SetCursor(SystemCursor(current));
  return true;
}

}  // namespace quillspan::win
