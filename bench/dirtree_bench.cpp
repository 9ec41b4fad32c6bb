// The folder tree against the bare directory listing, measured side by side in one run:
//   expansion  opening a folder of 10,000 entries in a shown tree, icons painted, against
//              listing that folder with FindFirstFileW/FindNextFileW alone;
//   SelectPath selecting a folder five levels below the drive, through that large folder,
//              against expanding the same nodes one by one.
// It also times what the stub does after an extraction, Rebuild then SelectPath of the
// destination (here a folder beside the large one), painted.
// For reference it also times the parts of the expansion on their own: the control's
// reading of the folder (listing, look-ahead and sorting, no tree view), and a bare tree
// view filled with the same 10,000 names (no reading, no icons): under Wine that layout
// alone is a large part of the expansion.
// Run under Wine on a display: make bench.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dirtree/folder_reader.h"
#include "dirtree/folder_tree.h"
#include "win/handle.h"
#include "win/window.h"

using quillspan::dirtree::FolderTree;

namespace {

constexpr int kEntries = 10000;
constexpr int kRounds = 7;
const std::wstring kRoot = L"C:\\qs-bench\\";
const std::wstring kBig = kRoot + L"big\\";
const std::wstring kDeep = kBig + L"d3\\d4\\d5\\";  // c: > qs-bench > big > d3 > d4 > d5
const std::wstring kDestination = kRoot + L"destination\\";

class Stopwatch {
 public:
  Stopwatch() { QueryPerformanceCounter(&start_); }
  double Milliseconds() const {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

 private:
  LARGE_INTEGER start_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class TreeWindow : public quillspan::win::Window {
 public:
  TreeWindow() {
    CreateWindowFor({.className = L"QuillspanBenchTree",
                     .title = L"bench",
                     .style = WS_POPUP | WS_VISIBLE | WS_BORDER,
                     .x = 100,
                     .y = 100,
                     .width = 400,
                     .height = 500});
    tree = std::make_unique<FolderTree>(Handle(), RECT{0, 0, 398, 498});
  }
  ~TreeWindow() override { tree.reset(); }
  std::unique_ptr<FolderTree> tree;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result;
    if (message == WM_NOTIFY && tree &&
        tree->HandleNotify(reinterpret_cast<NMHDR*>(lParam), result))
      return result;
    return Window::HandleMessage(message, wParam, lParam);
  }
};

int CountEntries(const std::wstring& folder) {
  int count = 0;
  WIN32_FIND_DATAW entry;
  quillspan::win::UniqueFind find(FindFirstFileW((folder + L"*.*").c_str(), &entry));
  if (!find) return 0;
  do ++count;
  while (FindNextFileW(find.get(), &entry));
  return count;
}

void MakeFixture() {
  CreateDirectoryW(kDestination.c_str(), nullptr);
  if (CountEntries(kBig) == kEntries + 2) return;  // kept from an earlier run (with . and ..)
  std::printf("making %d entries in %ls (once)...\n", kEntries, kBig.c_str());
  CreateDirectoryW(kRoot.c_str(), nullptr);
  CreateDirectoryW(kBig.c_str(), nullptr);
  CreateDirectoryW((kBig + L"d3").c_str(), nullptr);
  CreateDirectoryW((kBig + L"d3\\d4").c_str(), nullptr);
  CreateDirectoryW((kBig + L"d3\\d4\\d5").c_str(), nullptr);
  // Names in no order, of mixed case, so that the sort has work to do.
  static const wchar_t* const kStems[] = {L"Report", L"data", L"Image",
                                          L"notes",  L"Zeta", L"alpha"};
  for (int i = 1; i < kEntries; ++i) {
    const int scrambled = (i * 7919) % 100003;
    const std::wstring name = kBig + kStems[i % 6] + L"-" + std::to_wstring(scrambled) + L".dat";
    quillspan::win::UniqueFile file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
}

HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::wstring& name) {
  wchar_t text[MAX_PATH + 1];
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item;
       item = TreeView_GetNextSibling(tree, item)) {
    TVITEMW info{};
    info.mask = TVIF_TEXT | TVIF_HANDLE;
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = MAX_PATH + 1;
    TreeView_GetItem(tree, &info);
    if (name == text) return item;
  }
  return nullptr;
}

void Paint(HWND tree) {
  RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  quillspan::win::UniqueFind find(FindFirstFileW((folder + L"*.*").c_str(), &entry));
  if (!find) return names;
  do names.emplace_back(entry.cFileName);
  while (FindNextFileW(find.get(), &entry));
  std::sort(names.begin(), names.end());
  return names;
}

// A plain tree view beside the control, given the names ready-made: one parent, its
// children inserted collapsed, then expanded and painted.
double BareTreeView(HWND parent, const std::vector<std::wstring>& names) {
  const quillspan::win::UniqueWindow view(
      CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                      WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0,
                      398, 498, parent, nullptr, GetModuleHandleW(nullptr), nullptr));
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<wchar_t*>(L"big");
  const HTREEITEM big = TreeView_InsertItem(view.get(), &insert);
  Paint(view.get());
  const Stopwatch watch;
  insert.hParent = big;
  for (const std::wstring& name : names) {
    insert.item.pszText = const_cast<wchar_t*>(name.c_str());
    TreeView_InsertItem(view.get(), &insert);
  }
  TreeView_Expand(view.get(), big, TVE_EXPAND);
  Paint(view.get());
  return watch.Milliseconds();
}

}  // namespace

int main() {
  MakeFixture();
  TreeWindow window;
  FolderTree& tree = *window.tree;
  const HWND view = tree.Handle();
  // The tree asks the shell for its icons after its first paint: let it, so that every
  // figure below draws them.
  Paint(view);
  for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
  if (!TreeView_GetImageList(view, TVSIL_NORMAL)) std::printf("the tree has no icons\n");
  std::vector<double> listing, reading, expansion, collapse, selectPath, expansionsNeeded, bareView,
      rebuildAndSelect;
  const std::vector<std::wstring> names = NamesIn(kBig);

  for (int round = 0; round < kRounds; ++round) {
    {
      const Stopwatch watch;
      const int count = CountEntries(kBig);
      listing.push_back(watch.Milliseconds());
      if (count != kEntries + 2) std::printf("unexpected entry count %d\n", count);
    }
    {
      const Stopwatch watch;
      const size_t count = quillspan::dirtree::ReadFolder(kBig, {}).size();
      reading.push_back(watch.Milliseconds());
      if (count != kEntries) std::printf("read %zu entries\n", count);
    }
    ShowWindow(view, SW_HIDE);
    bareView.push_back(BareTreeView(window.Handle(), names));
    ShowWindow(view, SW_SHOW);
    {
      tree.Rebuild();
      tree.SelectPath(kRoot);
      const HTREEITEM big = ChildNamed(view, TreeView_GetSelection(view), L"big");
      Paint(view);
      const Stopwatch watch;
      tree.ExpandItem(big);
      Paint(view);
      expansion.push_back(watch.Milliseconds());
      const Stopwatch collapseWatch;
      tree.CollapseItem(big);
      Paint(view);
      collapse.push_back(collapseWatch.Milliseconds());
    }
    {
      tree.Rebuild();
      Paint(view);
      const Stopwatch watch;
      tree.SelectPath(kDeep);
      Paint(view);
      selectPath.push_back(watch.Milliseconds());
      if (tree.SelectedPath() != L"c:\\qs-bench\\big\\d3\\d4\\d5\\")
        std::printf("SelectPath reached %ls\n", tree.SelectedPath().c_str());
    }
    {
      tree.SelectPath(kDestination);
      Paint(view);
      const Stopwatch watch;
      tree.Rebuild();
      tree.SelectPath(kDestination);
      Paint(view);
      rebuildAndSelect.push_back(watch.Milliseconds());
    }
    {
      // The same nodes opened one by one; finding each is left out of the time.
      tree.Rebuild();
      Paint(view);
      double total = 0;
      HTREEITEM node = TreeView_GetChild(view, TreeView_GetRoot(view));  // c:
      for (const wchar_t* name : {L"", L"qs-bench", L"big", L"d3", L"d4", L"d5"}) {
        if (*name) node = ChildNamed(view, node, name);
        const Stopwatch watch;
        tree.ExpandItem(node);
        total += watch.Milliseconds();
      }
      const Stopwatch watch;
      Paint(view);
      expansionsNeeded.push_back(total + watch.Milliseconds());
    }
  }

  const double bare = Median(listing), expand = Median(expansion), select = Median(selectPath),
               needed = Median(expansionsNeeded);
  std::printf("folder of %d entries, median of %d rounds\n", kEntries, kRounds);
  std::printf("  FindFirstFileW listing       %8.1f ms\n", bare);
  std::printf("  reading alone (ReadFolder)   %8.1f ms   %.2fx the listing\n", Median(reading),
              Median(reading) / bare);
  std::printf("  tree expansion (painted)     %8.1f ms   %.2fx the listing (target 3x)\n", expand,
              expand / bare);
  std::printf("  tree collapse (painted)      %8.1f ms\n", Median(collapse));
  std::printf(
      "  bare tree view, same names   %8.1f ms   %.2fx the listing (layout and paint only)\n",
      Median(bareView), Median(bareView) / bare);
  std::printf("path five levels deep through that folder\n");
  std::printf("  expansions one by one        %8.1f ms\n", needed);
  std::printf("  SelectPath (painted)         %8.1f ms   %.2fx the expansions (target 2x)\n",
              select, select / needed);
  std::printf("after an extraction\n");
  std::printf("  Rebuild and SelectPath       %8.1f ms\n", Median(rebuildAndSelect));
  return 0;
}
