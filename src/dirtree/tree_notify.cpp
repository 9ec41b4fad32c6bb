// What the tree view asks of the control through its parent: whether a node may expand,
// that a node has collapsed, and which icon to draw.
#include "dirtree/folder_tree.h"

namespace quillspan::dirtree {

bool FolderTree::HandleNotify(NMHDR* header, LRESULT& result) {
  if (!tree_ || !header || header->hwndFrom != tree_.get()) return false;
  result = 0;
  try {
    switch (header->code) {
      case TVN_ITEMEXPANDINGW: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        auto* node = reinterpret_cast<TreeNode*>(change->itemNew.lParam);
        // TRUE refuses the expansion.
        if (node && !changingByCode_ && (change->action & TVE_TOGGLE) == TVE_EXPAND)
          result = CanExpand(*node) ? FALSE : TRUE;
        break;
      }
      case TVN_ITEMEXPANDEDW: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        auto* node = reinterpret_cast<TreeNode*>(change->itemNew.lParam);
        if (node && !changingByCode_ && (change->action & TVE_TOGGLE) == TVE_COLLAPSE)
          Collapse(*node);
        break;
      }
      case TVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        if (const auto* node = reinterpret_cast<const TreeNode*>(info->item.lParam))
          GetNodeImage(*node, info->item.state & TVIS_EXPANDED, info->item);
        break;
      }
      default:
        break;
    }
  } catch (...) {
    // The control shows no messages: a read that fails part way leaves what it added.
  }
  return true;
}

void FolderTree::GetNodeImage(const TreeNode& node, bool expanded, TVITEMW& item) {
  if (!attachedList_) return;  // no icons drawn yet: the shell is not asked before LoadImages
  int index;
  switch (node.Kind()) {
    case kComputerNode:
      index = images_.ComputerImage;
      break;
    case kDriveNode:
      index = icons_.ForDrive(node.Letter());
      break;
    case kFolderNode:
      index = icons_.ForFolder(expanded);
      break;
    case kFileNode:
      index = icons_.ForFileType(node.Text);
      if (index < 0) index = icons_.ForFileAt(PathOf(node));
      // A file's icon never changes: the tree view may keep it instead of asking again.
      item.mask |= TVIF_DI_SETITEM;
      break;
    default:
      return;
  }
  if (item.mask & TVIF_IMAGE) item.iImage = index;
  if (item.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = index;
}

}  // namespace quillspan::dirtree
