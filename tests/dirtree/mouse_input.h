#pragma once
// Real mouse input at a point of the tree view: the cursor is moved there and the
// presses go through SendInput, as a user's would, so the tree view does its own hit
// testing, selection and expansion before the control sees the press.
#include <windows.h>
#include <commctrl.h>

namespace quillspan::dirtree::test {

enum class MouseButton { Left, Right };

// presses: 1 for a click, 2 for a double-click. Returns once the tree view has handled
// every press. Fails the test when another window covers the point.
void ClickAt(HWND tree, POINT client, MouseButton button, int presses = 1);

// A point of item's row, in tree client coordinates, that the tree view's hit test puts
// on the given part (TVHT_ONITEMLABEL, TVHT_ONITEMICON, TVHT_ONITEMBUTTON,
// TVHT_ONITEMRIGHT). The item must be visible.
POINT PointOn(HWND tree, HTREEITEM item, UINT part);

}  // namespace quillspan::dirtree::test
