// Lazy reading: what an expansion reads and what a collapse discards, per kind of node.
#include <utility>

#include "dirtree/busy_cursor.h"
#include "dirtree/folder_tree.h"
#include "dirtree/tree_update.h"

namespace quillspan::dirtree {

bool FolderTree::CanExpand(TreeNode& node) {
  HourglassCursor hourglass;
  switch (node.Kind()) {
    case kComputerNode:
      // Every drive not read yet gets a button at once. A drive whose media can change is
      // not touched until it is opened; the others are read by ReadWaitingDrives, once the
      // window has painted (a drive on the way of a SelectPath is read by its opening).
      for (auto& drive : node.Children) {
        if (!drive->Children.empty()) continue;  // read already
        AddPlaceholder(*drive);
        if (!(drive->Info.Flags & kDriveMediaCanChange)) drivesWaiting_ |= DriveBit(*drive);
      }
      if (drivesWaiting_) PostMessageW(tree_.get(), kReadDrivesMessage, 0, 0);
      return true;

    case kDriveNode:
      if (node.Info.Flags & kDriveMediaCanChange) {
        // The medium may have changed since the last look: new label, contents read anew.
        const wchar_t letter = node.Letter();
        SetNodeText(node, DriveText(letter, FormatDriveLabel(letter, drives_.VolumeLabel(letter))));
        icons_.ForgetDrive(letter);
        if (node.Children.empty()) return true;
        DeleteChildren(node);
        AddPlaceholder(node);
        return ReplacePlaceholder(node, hourglass);
      }
      if (node.Children.empty() || !node.Children.front()->Children.empty()) return true;
      if (node.Children.front()->Kind() == kPlaceholderNode)
        return ReplacePlaceholder(node, hourglass);
      return true;

    case kFolderNode:
      // A folder is read afresh at every expansion; one found empty loses its button.
      DeleteChildren(node);
      ReadInto(node);
      return true;

    default:
      return true;
  }
}

void FolderTree::ReadWaitingDrives() {
  const DWORD waiting = std::exchange(drivesWaiting_, 0);
  if (!waiting || !computer_) return;
  HourglassCursor hourglass;
  for (auto& drive : computer_->Children) {
    if (!(waiting & DriveBit(*drive))) continue;
    // Opened meanwhile, by SelectPath or by the user: read then.
    if (drive->Children.size() != 1 || drive->Children.front()->Kind() != kPlaceholderNode)
      continue;
    hourglass.Show();
    DeleteChildren(*drive);
    ReadInto(*drive);  // a drive found empty or not ready keeps no button
  }
}

bool FolderTree::ReplacePlaceholder(TreeNode& node, HourglassCursor& hourglass) {
  hourglass.Show();
  DeleteChildren(node);
  if (ReadInto(node)) return true;
  // Nothing there (no medium, drive not ready): refuse, and keep the button so that the
  // user can insert a medium and try again.
  AddPlaceholder(node);
  return false;
}

bool FolderTree::ReadInto(TreeNode& node) {
  std::vector<ListedEntry> entries = ReadFolder(PathOf(node), settings_);
  node.Children.reserve(entries.size());
  for (ListedEntry& entry : entries) {
    TreeNode& child = AddNode(node, entry.Kind, entry.Attributes, std::move(entry.Name));
    if (entry.HasEntries) AddPlaceholder(child);
  }
  return !entries.empty();
}

void FolderTree::Collapse(TreeNode& node) {
  if (node.Kind() == kComputerNode) return;  // the drives and what was read under them stay
  // Delete one by one while hidden: each deletion of a shown item re-lays out the tree.
  UpdateLock update(*this);
  DeleteChildren(node);
  AddPlaceholder(node);  // the next expansion reads the disk again
}

bool FolderTree::ExpandOneLevel(TreeNode& node) {
  // TVM_EXPAND sends TVN_ITEMEXPANDING only the first time a node opens (until
  // TVIS_EXPANDEDONCE is set), so expansions in code run CanExpand here themselves. Like
  // the tree view, expand only a node that has children.
  if (node.Children.empty() || !CanExpand(node) || node.Children.empty()) return false;
  CodeChange change(*this);
  TreeView_Expand(tree_.get(), node.Item, TVE_EXPAND);
  return IsExpanded(node);
}

bool FolderTree::ExpandItem(HTREEITEM item) {
  TreeNode* node = NodeOf(item);
  return node && ExpandOneLevel(*node);
}

void FolderTree::CollapseItem(HTREEITEM item) {
  TreeNode* node = NodeOf(item);
  if (!node || node->Children.empty() || !IsExpanded(*node)) return;
  {
    CodeChange change(*this);
    TreeView_Expand(tree_.get(), node->Item, TVE_COLLAPSE);
  }
  Collapse(*node);
}

}  // namespace quillspan::dirtree
