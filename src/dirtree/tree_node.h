#pragma once
// The control's own record of every node it put into the tree view, in the same order.
// The tree view item's lParam points at its TreeNode, and a node owns its children, so a
// node's record lives exactly as long as the node: deleting a node's item and then its
// TreeNode frees the whole branch.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "dirtree/node_info.h"

namespace quillspan::dirtree {

struct TreeNode {
  NodeInfo Info;
  std::wstring Text;
  TreeNode* Parent = nullptr;
  HTREEITEM Item = nullptr;
  // After a read: folders, then files, each group in CompareNodes order (by SortKey).
  std::vector<std::unique_ptr<TreeNode>> Children;

  NodeKind Kind() const { return Info.Kind; }
  // The drive's letter: the first character of its text.
  wchar_t Letter() const { return Text.empty() ? L'\0' : Text[0]; }
};

}  // namespace quillspan::dirtree
