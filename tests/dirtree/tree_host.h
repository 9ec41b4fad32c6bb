#pragma once
// A real top-level window holding a FolderTree, as the main window does: it passes the
// tree's notifications on. Placed at a fixed spot of the screen, on top, so that mouse
// input sent at a node's rectangle reaches the tree.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dirtree/folder_tree.h"
#include "win/window.h"

namespace quillspan::dirtree::test {

class TreeHost : public win::Window {
 public:
  static constexpr int kLeft = 560, kTop = 140, kWidth = 440, kHeight = 600;

  // Handles what the construction queued (the first paint and what follows it) unless
  // told not to.
  explicit TreeHost(DriveServices drives = SystemDriveServices(), bool handleMessages = true);
  ~TreeHost() override;

  FolderTree& Tree() { return *tree_; }
  HWND TreeHandle() const { return tree_->Handle(); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<FolderTree> tree_;
};

// What the tree view shows, read through its own messages.
struct ShownNode {
  std::wstring text;
  bool hasButton;  // at least one child (a placeholder counts: that is the button)
  bool operator==(const ShownNode&) const = default;
};
void PrintTo(const ShownNode& node, std::ostream* out);

HTREEITEM RootItem(HWND tree);
std::vector<HTREEITEM> ChildItems(HWND tree, HTREEITEM parent);
std::wstring ItemText(HWND tree, HTREEITEM item);
std::vector<std::wstring> ChildTexts(HWND tree, HTREEITEM parent);
std::vector<ShownNode> ShownChildren(HWND tree, HTREEITEM parent);
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::wstring& text);
bool IsExpanded(HWND tree, HTREEITEM item);
HTREEITEM SelectedItem(HWND tree);

// Handles what is queued for this thread (paints, notifications).
void PumpMessages();

}  // namespace quillspan::dirtree::test
