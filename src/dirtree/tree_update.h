#pragma once
// Guards used inside TFullTree's own files.
#include "dirtree/full_tree.h"

namespace quillspan::dirtree {

// Suspends redrawing of the tree view until the outermost lock ends; the tree view then
// lays out and repaints once.
class TFullTree::UpdateLock {
 public:
  explicit UpdateLock(TFullTree& owner) : owner_(owner) {
    if (owner_.updateDepth_++ == 0) SendMessageW(owner_.Handle(), WM_SETREDRAW, FALSE, 0);
  }
  ~UpdateLock() {
    if (--owner_.updateDepth_ == 0 && owner_.Handle()) {
      SendMessageW(owner_.Handle(), WM_SETREDRAW, TRUE, 0);
      InvalidateRect(owner_.Handle(), nullptr, TRUE);
    }
  }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  TFullTree& owner_;
};

// Marks an expand or collapse that the control itself asks of the tree view: the control
// has already run the hook, so the notification (sent or not, depending on the tree
// view's own bookkeeping) must not run it again.
class TFullTree::CodeChange {
 public:
  explicit CodeChange(TFullTree& owner) : owner_(owner), before_(owner.changingByCode_) {
    owner_.changingByCode_ = true;
  }
  ~CodeChange() { owner_.changingByCode_ = before_; }
  CodeChange(const CodeChange&) = delete;
  CodeChange& operator=(const CodeChange&) = delete;

 private:
  TFullTree& owner_;
  bool before_;
};

}  // namespace quillspan::dirtree
