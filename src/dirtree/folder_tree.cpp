// Construction, settings, Rebuild and the node primitives.
#include "dirtree/folder_tree.h"

#include "dirtree/tree_update.h"
#include "win/controls.h"
#include "win/dpi.h"
#include "win/win_error.h"

namespace quillspan::dirtree {
namespace {

// Fixed settings: read-only labels (no TVS_EDITLABELS), no sorting by the control,
// buttons, lines and root lines, the selection hidden without the focus (no
// TVS_SHOWSELALWAYS). Dragging is off, so a press on a label selects at once instead of
// waiting to see whether a drag begins.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                             TVS_LINESATROOT | TVS_DISABLEDRAGDROP;

}  // namespace

FolderTree::FolderTree(HWND parent, const RECT& bounds, int controlId, DriveServices drives,
                       std::wstring rootText)
    : drives_(std::move(drives)), rootText_(std::move(rootText)) {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  tree_.reset(CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", kTreeStyle, bounds.left,
                              bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                              GetModuleHandleW(nullptr), nullptr));
  if (!tree_) win::ThrowLastError("CreateWindowExW");
  // Like every other control, the tree takes its window's font (a tree view starts with
  // the system's).
  SendMessageW(tree_.get(), WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  // Replacing the window procedure rather than SetWindowSubclass: under Wine the latter
  // costs a server round trip on every message, which made filling a folder of 10,000
  // entries take a second.
  SetWindowLongPtrW(tree_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  treeViewProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      tree_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FolderTree::TreeProc)));
  Rebuild();
}

FolderTree::~FolderTree() {
  if (!tree_) return;
  // Destroy the tree view before the nodes its items point at.
  win::UniqueWindow dying(tree_.release());
  SetWindowLongPtrW(dying.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(treeViewProc_));
  SetWindowLongPtrW(dying.get(), GWLP_USERDATA, 0);
}

void FolderTree::RequestImages() {
  if (imagesRequested_) return;
  imagesRequested_ = true;
  PostMessageW(tree_.get(), kLoadImagesMessage, 0, 0);
}

void FolderTree::LoadImages() {
  if (!com_) com_.emplace();
  images_ = LoadSystemImages(
      win::SystemMetricForDpi(SM_CXSMICON, win::LayoutDpi(GetParent(tree_.get()))));
  // The list belongs to the shell; the tree view never frees an image list it is given.
  if (images_.List && images_.List != attachedList_) {
    // A tree view may widen its indent to the icons' width; the indent set before stays.
    const UINT indent = TreeView_GetIndent(tree_.get());
    TreeView_SetImageList(tree_.get(), images_.List, TVSIL_NORMAL);
    TreeView_SetIndent(tree_.get(), indent);
    attachedList_ = images_.List;
    InvalidateRect(tree_.get(), nullptr, TRUE);
  }
}

void FolderTree::SetMask(const std::wstring& mask) {
  if (mask == settings_.Mask) return;
  settings_.Mask = mask;
  Rebuild();
}

void FolderTree::SetListedAttributes(AttributeSet listed) {
  if (listed == settings_.ListedAttributes) return;
  settings_.ListedAttributes = listed;
  Rebuild();
}

void FolderTree::SetReadFiles(bool readFiles) {
  if (readFiles == settings_.ReadFiles) return;
  settings_.ReadFiles = readFiles;
  Rebuild();
}

void FolderTree::SetIndent(int pixels) { TreeView_SetIndent(tree_.get(), pixels); }

void FolderTree::FollowResolution() {
  // Before the first paint no list is attached yet, and LoadImages will pick the right one.
  if (attachedList_) LoadImages();
}

void FolderTree::Rebuild() {
  UpdateLock update(*this);
  TreeView_DeleteAllItems(tree_.get());
  computer_.reset();
  icons_.ForgetDrives();  // another medium, another drive, may bring another icon

  auto computer = std::make_unique<TreeNode>();
  computer->Info = {kComputerNode, 0};
  computer->Text = rootText_;
  InsertItem(TVI_ROOT, *computer);
  computer_ = std::move(computer);

  const DWORD mask = drives_.LogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) AddDrive(static_cast<wchar_t>(L'a' + i));
  ExpandOneLevel(*computer_);
}

void FolderTree::AddDrive(wchar_t letter) {
  switch (drives_.DriveType(letter)) {
    case DRIVE_REMOVABLE:
      // Not touched until opened, so that an idle floppy is not spun up.
      AddNode(*computer_, kDriveNode, kDriveMediaCanChange, DriveText(letter, L"[]"));
      break;
    case DRIVE_CDROM:
      AddNode(*computer_, kDriveNode, kDriveMediaCanChange,
              DriveText(letter, FormatDriveLabel(letter, drives_.VolumeLabel(letter))));
      break;
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
      AddNode(*computer_, kDriveNode, 0,
              DriveText(letter, FormatDriveLabel(letter, drives_.VolumeLabel(letter))));
      break;
    default:  // unknown, no root directory: no node
      break;
  }
}

TreeNode& FolderTree::AddNode(TreeNode& parent, NodeKind kind, std::uint32_t flags,
                              std::wstring text) {
  auto node = std::make_unique<TreeNode>();
  node->Info = {kind, flags};
  node->Text = std::move(text);
  node->Parent = &parent;
  InsertItem(parent.Item, *node);
  return *parent.Children.emplace_back(std::move(node));
}

void FolderTree::InsertItem(HTREEITEM parent, TreeNode& node) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = node.Text.data();
  // Asked for through TVN_GETDISPINFO each time the node is drawn, never stored.
  insert.item.iImage = insert.item.iSelectedImage = I_IMAGECALLBACK;
  insert.item.lParam = reinterpret_cast<LPARAM>(&node);
  node.Item = TreeView_InsertItem(tree_.get(), &insert);
  if (!node.Item) win::ThrowLastError("TVM_INSERTITEMW");
}

void FolderTree::DeleteChildren(TreeNode& node) {
  if (node.Children.empty()) return;
  const HWND tree = tree_.get();
  // The tree view moves a deleted selection to the next sibling, one deletion after the
  // other; moving it to the node first ends where that would end, in one step.
  for (const TreeNode* selected = NodeOf(TreeView_GetSelection(tree)); selected;
       selected = selected->Parent) {
    if (selected->Parent == &node) {
      Select(node);
      break;
    }
  }
  for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child)
    TreeView_DeleteItem(tree, (*child)->Item);
  node.Children.clear();
  // A node without children is collapsed; otherwise a later read would show under a node
  // the tree view still thinks open, without the tree view laying it out.
  if (IsExpanded(node)) {
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = node.Item;
    item.stateMask = TVIS_EXPANDED;
    TreeView_SetItem(tree, &item);
  }
}

void FolderTree::SetNodeText(TreeNode& node, std::wstring text) {
  node.Text = std::move(text);
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node.Item;
  item.pszText = node.Text.data();
  TreeView_SetItem(tree_.get(), &item);
}

void FolderTree::Select(const TreeNode& node) { TreeView_SelectItem(tree_.get(), node.Item); }

TreeNode* FolderTree::NodeOf(HTREEITEM handle) const {
  if (!handle) return nullptr;
  TVITEMW item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = handle;
  if (!TreeView_GetItem(tree_.get(), &item)) return nullptr;
  return reinterpret_cast<TreeNode*>(item.lParam);
}

bool FolderTree::IsExpanded(const TreeNode& node) const {
  return TreeView_GetItemState(tree_.get(), node.Item, TVIS_EXPANDED) & TVIS_EXPANDED;
}

}  // namespace quillspan::dirtree
