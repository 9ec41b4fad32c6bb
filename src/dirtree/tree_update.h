#pragma once
// Guards used inside FolderTree's own files.
#include "dirtree/folder_tree.h"

namespace quillspan::dirtree {

// Suspends redrawing of the tree view until the outermost lock ends; the tree view then
// lays out and repaints once.
//
// The tree view answers WM_SETREDRAW itself and stops only its own layout: each expansion
// and selection still scrolls the window and updates its scroll bars, which under Wine
// costs 10 to 20 ms a level once the window is on the screen (SelectPath of a destination
// six levels deep took 100 ms). DefWindowProc's answer to it takes the window out of
// drawing as well (it clears WS_VISIBLE without repainting anything), so a window shown
// before the lock is frozen that way too, and shown and repainted whole at its end.
class FolderTree::UpdateLock {
 public:
  explicit UpdateLock(FolderTree& owner) : owner_(owner) {
    if (owner_.updateDepth_++ != 0) return;
    const HWND tree = owner_.Handle();
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    frozen_ = (GetWindowLongW(tree, GWL_STYLE) & WS_VISIBLE) != 0;
    if (frozen_) DefWindowProcW(tree, WM_SETREDRAW, FALSE, 0);
  }
  ~UpdateLock() {
    if (--owner_.updateDepth_ != 0 || !owner_.Handle()) return;
    const HWND tree = owner_.Handle();
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    if (frozen_) DefWindowProcW(tree, WM_SETREDRAW, TRUE, 0);
    // The frame too: the scroll bars may have come or gone meanwhile.
    RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  FolderTree& owner_;
  bool frozen_ = false;  // only the outermost lock freezes, and thaws what it froze
};

// Marks an expand or collapse that the control itself asks of the tree view: the control
// has already run the hook, so the notification (sent or not, depending on the tree
// view's own bookkeeping) must not run it again.
class FolderTree::CodeChange {
 public:
  explicit CodeChange(FolderTree& owner) : owner_(owner), before_(owner.changingByCode_) {
    owner_.changingByCode_ = true;
  }
  ~CodeChange() { owner_.changingByCode_ = before_; }
  CodeChange(const CodeChange&) = delete;
  CodeChange& operator=(const CodeChange&) = delete;

 private:
  FolderTree& owner_;
  bool before_;
};

}  // namespace quillspan::dirtree
