#include "mouse_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tree_host.h"

namespace quillspan::dirtree::test {
namespace {

constexpr UINT_PTR kCounterId = 0x7E57;

bool IsPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// Counts presses once the tree view and the control have handled them.
LRESULT CALLBACK CountPresses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR counter) {
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  if (IsPress(message)) ++*reinterpret_cast<int*>(counter);
  return result;
}

// Waits up to ms for something to arrive, then handles all that is queued.
void WaitAndPump(DWORD ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  PumpMessages();
}

void Press(MouseButton button) {
  const bool left = button == MouseButton::Left;
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  inputs[1].mi.dwFlags = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  SendInput(2, inputs, sizeof(INPUT));
}

// Two clicks close in time and place make a double-click. A click meant as a single one
// waits until it can no longer pair with the click before it.
void KeepApartFromLastClick(POINT screen, MouseButton button) {
  static POINT lastPoint{-1000, -1000};
  static DWORD lastTime = 0;
  static MouseButton lastButton = MouseButton::Left;
  const DWORD elapsed = GetTickCount() - lastTime;
  const DWORD doubleClickTime = GetDoubleClickTime();
  if (button == lastButton && elapsed <= doubleClickTime &&
      std::abs(screen.x - lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(screen.y - lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK))
    Sleep(doubleClickTime - elapsed + 100);
  lastPoint = screen;
  lastButton = button;
  lastTime = GetTickCount();
}

}  // namespace

void ClickAt(HWND tree, POINT client, MouseButton button, int presses) {
  POINT screen = client;
  ClientToScreen(tree, &screen);
  KeepApartFromLastClick(screen, button);
  SetCursorPos(screen.x, screen.y);
  // Tests of other programs may open windows over ours meanwhile: put ours back on top.
  for (int attempt = 0; attempt < 20 && WindowFromPoint(screen) != tree; ++attempt) {
    SetWindowPos(GetAncestor(tree, GA_ROOT), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    WaitAndPump(100);
  }
  ASSERT_EQ(WindowFromPoint(screen), tree) << "another window covers the tree";

  int handled = 0;
  SetWindowSubclass(tree, &CountPresses, kCounterId, reinterpret_cast<DWORD_PTR>(&handled));
  for (int i = 0; i < presses; ++i) Press(button);
  const DWORD start = GetTickCount();
  while (handled < presses && GetTickCount() - start < 5000) WaitAndPump(50);
  RemoveWindowSubclass(tree, &CountPresses, kCounterId);
  EXPECT_EQ(handled, presses) << "the tree view did not get every press";
  for (int i = 0; i < 3; ++i) WaitAndPump(20);  // the releases that follow the last press
}

POINT PointOn(HWND tree, HTREEITEM item, UINT part) {
  RECT row;
  if (!TreeView_GetItemRect(tree, item, &row, FALSE)) return {-1, -1};
  const int y = (row.top + row.bottom) / 2;
  for (int x = row.left; x < row.right; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    TreeView_HitTest(tree, &hit);
    if (hit.hItem != item || !(hit.flags & part)) continue;
    // The middle of the run of points on that part, away from its edges.
    int end = x;
    for (;; ++end) {
      TVHITTESTINFO next{};
      next.pt = {end + 1, y};
      TreeView_HitTest(tree, &next);
      if (next.hItem != item || !(next.flags & part) || end + 1 >= row.right) break;
    }
    return {(x + end) / 2, y};
  }
  return {-1, -1};
}

}  // namespace quillspan::dirtree::test
