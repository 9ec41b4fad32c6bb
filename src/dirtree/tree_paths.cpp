// Tree paths: the path of a node, and opening the nodes along a given path.
#include <algorithm>

#include "dirtree/folder_tree.h"
#include "dirtree/node_order.h"
#include "dirtree/tree_update.h"

namespace quillspan::dirtree {

std::wstring FolderTree::PathOf(const TreeNode& node) {
  if (node.Kind() != kDriveNode && node.Kind() != kFolderNode && node.Kind() != kFileNode)
    return {};
  std::wstring path;
  const TreeNode* at = &node;
  if (at->Kind() == kFileNode) {
    path = at->Text;
    at = at->Parent;
  }
  for (; at && at->Kind() == kFolderNode; at = at->Parent) path.insert(0, at->Text + L'\\');
  if (!at || at->Kind() != kDriveNode) return {};
  return DriveRoot(at->Letter()) + path;
}

std::wstring FolderTree::SelectedPath() const {
  const TreeNode* node = NodeOf(TreeView_GetSelection(tree_.get()));
  return node ? PathOf(*node) : std::wstring{};
}

TreeNode* FolderTree::FindChild(const TreeNode& node, std::wstring_view name, NodeKind kind) {
  const auto& children = node.Children;
  // A read left the folders first and the files last, each group sorted.
  if (children.empty()) return nullptr;
  if (kind == kFolderNode && children.front()->Kind() != kFolderNode) return nullptr;
  if (kind == kFileNode && children.back()->Kind() != kFileNode) return nullptr;
  const auto filesBegin =
      std::partition_point(children.begin(), children.end(),
                           [](const auto& child) { return child->Kind() == kFolderNode; });
  auto low = kind == kFolderNode ? children.begin() : filesBegin;
  auto high = kind == kFolderNode ? filesBegin : children.end();
  // The comparison the children were sorted by. Their keys are not kept: a search
  // computes the few it looks at.
  const std::string key = SortKey(name);
  while (low < high) {
    const auto middle = low + (high - low) / 2;
    const int order = SortKey((*middle)->Text).compare(key);
    if (order == 0) return middle->get();
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}

void FolderTree::SelectPath(std::wstring_view path) {
  UpdateLock update(*this);
  // Only a path with a drive letter can be walked: relative and network paths change
  // nothing.
  if (!computer_ || path.size() < 2 || path[1] != L':') return;
  const std::wstring_view drivePart = path.substr(0, 2);
  TreeNode* current = nullptr;
  for (const auto& drive : computer_->Children) {
    if (CompareNames(std::wstring_view(drive->Text).substr(0, 2), drivePart) == 0) {
      current = drive.get();
      break;
    }
  }
  if (!current) return;
  ExpandOneLevel(*current);
  Select(*current);
  // "c:name" is relative to the drive's current folder, which the tree cannot know: it
  // stops at the drive rather than taking "ame" for a folder of the root.
  if (path.size() < 3 || path[2] != L'\\') return;

  // Every component followed by a backslash names a folder, a last one without it names
  // a file; a path ending in a backslash ends the walk on its last folder.
  std::wstring_view rest = path.substr(3);
  while (!rest.empty()) {
    const size_t slash = rest.find(L'\\');
    const bool isFolder = slash != std::wstring_view::npos;
    const std::wstring_view name = rest.substr(0, slash);
    rest = isFolder ? rest.substr(slash + 1) : std::wstring_view{};
    TreeNode* next = FindChild(*current, name, isFolder ? kFolderNode : kFileNode);
    if (!next) return;  // absent or not listed: the last node reached stays selected
    current = next;
    ExpandOneLevel(*current);  // a folder is read afresh even when it was open
    Select(*current);
  }
}

}  // namespace quillspan::dirtree
