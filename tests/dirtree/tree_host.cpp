/*
 * Puts a FolderTree into a visible popup window and reads the tree view back for the tests. The
 * constructor needs the window first, since the tree is created inside it and sized to its client
 * area; focus and the optional message pump follow. From then on WM_NOTIFY is offered to the tree,
 * and what it declines goes to the base class. The free functions need only the tree view's
 * handle.
 */
#include "tree_host.h"

#include "win/text.h"

namespace quillspan::dirtree::test {

TreeHost::TreeHost(DriveServices drives, bool handleMessages) {
  CreateWindowFor({.className = L"QuillspanTreeHost",
                   .exStyle = WS_EX_TOPMOST,
                   .title = L"FolderTree",
                   .style = WS_POPUP | WS_VISIBLE | WS_BORDER,
                   .x = kLeft,
                   .y = kTop,
                   .width = kWidth,
                   .height = kHeight});
  RECT client;
  GetClientRect(Handle(), &client);
  tree_ = std::make_unique<FolderTree>(Handle(), client, 1, std::move(drives));
  SetForegroundWindow(Handle());
  SetFocus(tree_->Handle());
  if (handleMessages) PumpMessages();
}

TreeHost::~TreeHost() { tree_.reset(); }

LRESULT TreeHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // tree_ is null while the FolderTree is being constructed, and again while reset() in the
  // destructor deletes it, so notifications sent at those times go to the base class.
  if (message == WM_NOTIFY && tree_) {
    LRESULT result;
    if (tree_->HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

void PrintTo(const ShownNode& node, std::ostream* out) {
  *out << win::WideToUtf8(node.text) << (node.hasButton ? " [+]" : "");
}

HTREEITEM RootItem(HWND tree) { return TreeView_GetRoot(tree); }

std::vector<HTREEITEM> ChildItems(HWND tree, HTREEITEM parent) {
  std::vector<HTREEITEM> items;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item;
       item = TreeView_GetNextSibling(tree, item))
    items.push_back(item);
  return items;
}

std::wstring ItemText(HWND tree, HTREEITEM handle) {
  // Zeroed so that a failed read returns an empty string. The buffer holds 260 characters and the
  // terminator; a longer text is cut.
  wchar_t text[MAX_PATH + 1] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = handle;
  item.pszText = text;
  item.cchTextMax = MAX_PATH + 1;
  TreeView_GetItem(tree, &item);
  return text;
}

std::vector<std::wstring> ChildTexts(HWND tree, HTREEITEM parent) {
  std::vector<std::wstring> texts;
  for (HTREEITEM item : ChildItems(tree, parent)) texts.push_back(ItemText(tree, item));
  return texts;
}

std::vector<ShownNode> ShownChildren(HWND tree, HTREEITEM parent) {
  std::vector<ShownNode> shown;
  for (HTREEITEM item : ChildItems(tree, parent))
    shown.push_back({ItemText(tree, item), TreeView_GetChild(tree, item) != nullptr});
  return shown;
}

// The match is exact, case included; the first one wins, and nullptr means there is none.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::wstring& text) {
  for (HTREEITEM item : ChildItems(tree, parent))
    if (ItemText(tree, item) == text) return item;
  return nullptr;
}

bool IsExpanded(HWND tree, HTREEITEM item) {
  return TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED;
}

HTREEITEM SelectedItem(HWND tree) { return TreeView_GetSelection(tree); }

void PumpMessages() {
  MSG msg;
  // The null window takes messages for every window of this thread. PeekMessageW does not wait, so
  // the loop ends once the queue is empty, after also handling what the dispatched messages
  // posted.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace quillspan::dirtree::test
