#pragma once
// Guards used inside FolderTree's own files.
#include "dirtree/folder_tree.h"

namespace quillspan::dirtree {

// Suspends redrawing of the tree view until the outermost lock ends; the tree view then
// lays out and repaints once.
class FolderTree::UpdateLock {
 public:
  explicit UpdateLock(FolderTree& owner) : owner_(owner) {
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
  FolderTree& owner_;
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
