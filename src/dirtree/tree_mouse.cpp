// The tree view's own messages: the choice of a node with the mouse, the only thing that
// raises OnPathChosen, and what is read or loaded after the first paint (the drives' first
// levels, then the icons).
#include <windowsx.h>

#include "dirtree/folder_tree.h"

namespace quillspan::dirtree {

// Each press reaches MouseDown after the tree view has handled it, so a left press on a
// label has already selected its node; a double-click's second press comes as a
// *BUTTONDBLCLK message, and for the left button NoteDoubleClick runs before its MouseDown.
LRESULT CALLBACK FolderTree::TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* owner = reinterpret_cast<FolderTree*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(hwnd, message, wParam, lParam);  // never while attached
  FolderTree& tree = *owner;
  const WNDPROC treeViewProc = tree.treeViewProc_;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      const LRESULT result = CallWindowProcW(treeViewProc, hwnd, message, wParam, lParam);
      try {
        if (message == WM_LBUTTONDBLCLK) tree.NoteDoubleClick();
        tree.MouseDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      } catch (...) {
        // The handler of OnPathChosen catches its own errors; nothing may unwind through
        // the system's code.
      }
      return result;
    }
    case WM_PAINT: {
      const LRESULT result = CallWindowProcW(treeViewProc, hwnd, message, wParam, lParam);
      tree.RequestImages();
      return result;
    }
    case kLoadImagesMessage:
      tree.LoadImages();
      return 0;
    case kReadDrivesMessage:
      try {
        tree.ReadWaitingDrives();
      } catch (...) {
        // A read that fails part way leaves what it added, as an expansion does.
      }
      return 0;
    case WM_NCDESTROY:
      // Destroyed with its parent: nothing of ours may touch the handle any more.
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(treeViewProc));
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      tree.tree_.release();
      break;
    default:
      break;
  }
  return CallWindowProcW(treeViewProc, hwnd, message, wParam, lParam);
}

void FolderTree::MouseDown(POINT point) {
  if (!ChoosesOnSinglePress && !ChoosesFoldersOnly && !doubleClicked_) return;
  struct ClearDoubleClicked {
    bool& flag;
    ~ClearDoubleClicked() { flag = false; }
  } clear{doubleClicked_};

  // Only the node's icon or label counts, not its expand button, the indent or the
  // space to the right of the label.
  TVHITTESTINFO hit{};
  hit.pt = point;
  TreeView_HitTest(tree_.get(), &hit);
  if (!hit.hItem || !(hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)))
    return;
  const TreeNode* node = NodeOf(hit.hItem);
  if (!node || !PassesSelectionFilter(*node)) return;
  // A right press does not select, so it chooses only the node already selected.
  if (TreeView_GetSelection(tree_.get()) != hit.hItem) return;
  if (OnPathChosen) OnPathChosen(*this, SelectedPath());
}

bool FolderTree::PassesSelectionFilter(const TreeNode& node) const {
  switch (node.Kind()) {
    case kComputerNode:
      return false;
    case kFolderNode:
      return !ChoosesFilesOnly;
    case kFileNode:
      return !ChoosesFoldersOnly && (ChoosesOnSinglePress || doubleClicked_);
    default:  // drives; placeholders are never shown
      return true;
  }
}

}  // namespace quillspan::dirtree
