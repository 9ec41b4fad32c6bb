#pragma once
// FolderTree: the folder tree in which the user picks a destination. One root,
// "Computador" (or the caption its owner gives), over the machine's drives; under each drive
// its folders and files, read lazily one level at a time with a one-level look-ahead, so
// that a folder shows an expand button only when something is listed inside it.
//
// It owns a Win32 tree view made as a child of the window it is given. The tree view
// reports expansions and asks for icons through WM_NOTIFY to that parent, so the parent
// must hand the tree's notifications to HandleNotify. Mouse presses are seen by
// subclassing the tree view (its GWLP_USERDATA holds the FolderTree).
//
// Paths: a drive is its lower-case letter, a colon and a backslash (c:\); a folder path
// ends in a backslash; a file path does not; names are spelled as the listing gave them.
#include <windows.h>
#include <commctrl.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dirtree/attribute_set.h"
#include "dirtree/com_apartment.h"
#include "dirtree/drives.h"
#include "dirtree/folder_reader.h"
#include "dirtree/shell_icons.h"
#include "dirtree/tree_node.h"
#include "win/handle.h"

namespace quillspan::dirtree {

class HourglassCursor;

class FolderTree {
 public:
  using PathChosenHandler = std::function<void(FolderTree& sender, std::wstring fullPath)>;

  // Creates the tree view in parent at bounds (parent's client coordinates) and builds
  // the tree: the root expanded; the first level of the fixed drives is read when the
  // thread next handles its messages (see ReadWaitingDrives). rootText: the root's
  // caption, in the owner's language.
  FolderTree(HWND parent, const RECT& bounds, int controlId = 0,
             DriveServices drives = SystemDriveServices(), std::wstring rootText = L"Computador");
  ~FolderTree();
  FolderTree(const FolderTree&) = delete;
  FolderTree& operator=(const FolderTree&) = delete;

  HWND Handle() const { return tree_.get(); }

  // For the parent's WM_NOTIFY. True when the notification came from this tree; result
  // is then what the parent's window procedure returns.
  bool HandleNotify(NMHDR* header, LRESULT& result);

  // What is listed. Changing one to a different value rebuilds the tree.
  const std::wstring& Mask() const { return settings_.Mask; }
  void SetMask(const std::wstring& mask);
  AttributeSet ListedAttributes() const { return settings_.ListedAttributes; }
  void SetListedAttributes(AttributeSet listed);
  bool ReadFiles() const { return settings_.ReadFiles; }
  void SetReadFiles(bool readFiles);

  void SetIndent(int pixels);
  // The window moved to a screen of another resolution: icons of its size (its font comes
  // from the parent's WM_SETFONT).
  void FollowResolution();
  // The icons come after the tree view's first paint (see LoadImages); until then 0.
  int ComputerImage() const { return images_.ComputerImage; }

  // Raised only by a mouse press that chooses a node (see MouseDown), with the chosen
  // node's path; never by the keyboard or by SelectPath.
  PathChosenHandler OnPathChosen;
  bool ChoosesFoldersOnly = false;    // files are never chosen
  bool ChoosesFilesOnly = false;      // folders are never chosen
  bool ChoosesOnSinglePress = false;  // a single press chooses (otherwise only a double-click)
  // Set by a double-click until the end of the press that follows it.
  bool DoubleClicked() const { return doubleClicked_; }

  // Discards every node and the selection, and builds the tree anew (as the constructor).
  void Rebuild();

  // The path of the selected node; empty for the root or when nothing is selected.
  std::wstring SelectedPath() const;
  // Opens and selects the nodes along path as far as they exist, reading every folder on
  // the way afresh. A path without a drive letter changes nothing.
  void SelectPath(std::wstring_view path);

  // A user's expansion or collapse done in code: Expand goes through the same reading as
  // the expand button and answers whether the node is now open; Collapse discards what
  // was read below the node (the root keeps its drives).
  bool ExpandItem(HTREEITEM item);
  void CollapseItem(HTREEITEM item);

 private:
  class UpdateLock;
  class CodeChange;

  // What the tree view's notifications and messages call.
  bool CanExpand(TreeNode& node);
  void Collapse(TreeNode& node);
  void GetNodeImage(const TreeNode& node, bool expanded, TVITEMW& item);
  void MouseDown(POINT point);
  void NoteDoubleClick() { doubleClicked_ = true; }
  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Asking the shell for its image list is the slowest step of building the tree (under
  // Wine it loads and draws the system's icons: 150 ms and more), and nothing needs it
  // before the tree is on the screen. So the first paint posts kLoadImagesMessage to the
  // tree view, which attaches the list and draws again with icons.
  static constexpr UINT kLoadImagesMessage = WM_APP + 0x51;
  void RequestImages();
  void LoadImages();
  // The first level of the fixed, remote and RAM drives is read from the message queue,
  // so after the window's first paint, not before it shows: the root's expansion posts
  // kReadDrivesMessage to the tree view for ReadWaitingDrives. A drive opened before, on
  // the way of a SelectPath say, is read by that opening.
  static constexpr UINT kReadDrivesMessage = WM_APP + 0x52;
  void ReadWaitingDrives();
  static DWORD DriveBit(const TreeNode& drive) {
    const unsigned slot = static_cast<unsigned>(towlower(drive.Letter()) - L'a');
    return slot < 26 ? DWORD(1) << slot : 0;
  }
  void InsertItem(HTREEITEM parent, TreeNode& node);
  TreeNode& AddNode(TreeNode& parent, NodeKind kind, std::uint32_t flags, std::wstring text);
  void AddPlaceholder(TreeNode& node) { AddNode(node, kPlaceholderNode, 0, {}); }
  void AddDrive(wchar_t letter);
  void DeleteChildren(TreeNode& node);
  bool ReadInto(TreeNode& node);
  bool ReplacePlaceholder(TreeNode& node, HourglassCursor& hourglass);
  void SetNodeText(TreeNode& node, std::wstring text);
  bool ExpandOneLevel(TreeNode& node);
  void Select(const TreeNode& node);

  TreeNode* NodeOf(HTREEITEM item) const;
  bool IsExpanded(const TreeNode& node) const;
  bool PassesSelectionFilter(const TreeNode& node) const;
  // The path a node reads from (drive root, folder with trailing backslash) and, for
  // files, the file's path: the tree path of the node. Empty for root and placeholders.
  static std::wstring PathOf(const TreeNode& node);
  static TreeNode* FindChild(const TreeNode& node, std::wstring_view name, NodeKind kind);

  std::optional<ComApartment> com_;  // for the shell's icon calls, from LoadImages on
  DriveServices drives_;
  std::wstring rootText_;
  ListingSettings settings_;
  SystemImages images_;
  ShellIcons icons_;
  HIMAGELIST attachedList_ = nullptr;
  bool imagesRequested_ = false;
  DWORD drivesWaiting_ = 0;  // drives whose first level ReadWaitingDrives reads (bit 0: a)
  std::unique_ptr<TreeNode> computer_;
  int updateDepth_ = 0;
  bool changingByCode_ = false;  // our own expand and collapse calls; hooks run directly
  bool doubleClicked_ = false;
  WNDPROC treeViewProc_ = nullptr;  // the tree view's own procedure, behind TreeProc
  // Last, so that it goes first: the tree view's items point into computer_.
  win::UniqueWindow tree_;
};

}  // namespace quillspan::dirtree
