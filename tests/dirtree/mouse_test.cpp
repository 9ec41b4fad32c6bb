// The choice of a node with the mouse, sent as real mouse input at the node's rectangle:
// which presses raise OnPathChosen under which settings.
#include <gtest/gtest.h>

#include "dirtree/folder_tree.h"
#include "mouse_input.h"
#include "temp_folder.h"
#include "tree_host.h"

namespace quillspan::dirtree::test {
namespace {

// Sends real mouse presses to one part of one node and checks which paths the tree reports as
// chosen. The fixture records each path that OnPathChosen delivers; a case then applies its
// settings, opens the test folder, finds the target's item and a point on the wanted part, and
// clicks there. ClickAt returns after the tree view has handled the presses, so the record can be
// compared at once. Folder, FolderIcon, FolderButton and RightOfFolder are all the node Folder1,
// pressed in different places. A separate test moves the selection by keyboard, which must choose
// nothing.
enum class Target { Computer, Drive, Folder, FolderIcon, FolderButton, RightOfFolder, File };
enum class Gesture { Click, DoubleClick, RightClick };

struct Settings {
  // The constants below fill these by position. They go to ChoosesFoldersOnly, ChoosesFilesOnly
  // and ChoosesOnSinglePress, in that order.
  bool selOnlyFolders, selOnlyFiles, selAtaTouch;
};
constexpr Settings kMainWindow{true, false, true};
constexpr Settings kNone{false, false, false};
constexpr Settings kOnlyFiles{false, true, false};

struct MouseCase {
  const char* name;
  Settings settings;
  Target target;
  Gesture gesture;
  // Otherwise the test folder is the selected node when the press comes. The two right-click cases
  // differ in this alone: one event on the selected node, none on another.
  bool targetSelectedFirst;
  int events;  // each carrying the target node's path
};

class MouseTest : public ::testing::TestWithParam<MouseCase> {
 protected:
  MouseTest() {
    folder_.MakeFolder(L"Folder1");
    // Gives Folder1 something to list and so an expand button, which the FolderButton case needs
    // to press.
    folder_.MakeFile(L"Folder1\\inner.txt");
    folder_.MakeFolder(L"Folder2");
    folder_.MakeFile(L"file.txt");
    // Set before any path is selected, and the record is never cleared, so an event raised by
    // SelectPath itself would also fail the case.
    tree().OnPathChosen = [this](FolderTree& sender, std::wstring path) {
      EXPECT_EQ(&sender, &tree());
      events_.push_back(std::move(path));
    };
  }
  FolderTree& tree() { return host_.Tree(); }
  HWND view() const { return host_.TreeHandle(); }

  std::wstring PathOf(Target target) const {
    switch (target) {
      case Target::Computer:
        return L"";
      case Target::Drive:
        return folder_.TreePath().substr(0, 3);
      case Target::File:
        return folder_.TreePath(L"file.txt");
      default:
        return folder_.TreePath(L"Folder1\\");
    }
  }
  HTREEITEM ItemOf(Target target) {
    const HTREEITEM root = RootItem(view());
    switch (target) {
      case Target::Computer:
        return root;
      case Target::Drive:
        // Takes the first drive under the root, while PathOf takes the drive from the test
        // folder's path, so the drive cases need the test folder to lie on the first drive shown.
        return ChildNamed(view(), root, ItemText(view(), TreeView_GetChild(view(), root)));
      case Target::File:
        // testFolder_ must hold the item from the latest opening of the test folder, so it is set
        // before this is called.
        return ChildNamed(view(), testFolder_, L"file.txt");
      default:
        return ChildNamed(view(), testFolder_, L"Folder1");
    }
  }
  static UINT PartOf(Target target) {
    switch (target) {
      case Target::FolderIcon:
        return TVHT_ONITEMICON;
      case Target::FolderButton:
        return TVHT_ONITEMBUTTON;
      case Target::RightOfFolder:
        return TVHT_ONITEMRIGHT;
      default:
        return TVHT_ONITEMLABEL;
    }
  }

  TempFolder folder_;
  TreeHost host_;
  HTREEITEM testFolder_ = nullptr;
  std::vector<std::wstring> events_;
};

TEST_P(MouseTest, RaisesOnSelectItemAsTheSettingsSay) {
  const MouseCase& c = GetParam();
  tree().ChoosesFoldersOnly = c.settings.selOnlyFolders;
  tree().ChoosesFilesOnly = c.settings.selOnlyFiles;
  tree().ChoosesOnSinglePress = c.settings.selAtaTouch;
  tree().SelectPath(folder_.Path());
  testFolder_ = SelectedItem(view());
  HTREEITEM item = ItemOf(c.target);
  if (c.targetSelectedFirst) {
    tree().SelectPath(PathOf(c.target));  // reads the folders on the way anew
    // The item found before may be gone after that reading, so the handle is taken again from the
    // selection.
    item = SelectedItem(view());
  }
  ASSERT_NE(item, nullptr);
  // Must come before the point is worked out: scrolling the item into view moves its row.
  TreeView_EnsureVisible(view(), item);
  UpdateWindow(view());
  const POINT point = PointOn(view(), item, PartOf(c.target));
  // PointOn returns -1, -1 when the row has no such part.
  ASSERT_GE(point.x, 0) << "no point on that part of the node";

  ClickAt(view(), point, c.gesture == Gesture::RightClick ? MouseButton::Right : MouseButton::Left,
          c.gesture == Gesture::DoubleClick ? 2 : 1);

  // The count repeats the path: 0 gives an empty list, so no event may have come, and 2 gives the
  // same path twice.
  EXPECT_EQ(events_, std::vector<std::wstring>(c.events, PathOf(c.target)));
  EXPECT_FALSE(tree().DoubleClicked());
  // The button must still do its own work, opening the folder, although it chooses nothing.
  if (c.target == Target::FolderButton) {
    EXPECT_TRUE(IsExpanded(view(), item));
    EXPECT_EQ(ChildTexts(view(), item), std::vector<std::wstring>{L"inner.txt"});
  }
}

// With single presses choosing, both presses of a double-click count, hence 2 events for the main
// window; with that setting off only the second counts, hence 1.
INSTANTIATE_TEST_SUITE_P(
    Presses, MouseTest,
    ::testing::Values(
        // The main window: a single press on a drive or folder chooses it.
        MouseCase{"ClickDrive", kMainWindow, Target::Drive, Gesture::Click, false, 1},
        MouseCase{"ClickFolderLabel", kMainWindow, Target::Folder, Gesture::Click, false, 1},
        MouseCase{"ClickFolderIcon", kMainWindow, Target::FolderIcon, Gesture::Click, false, 1},
        MouseCase{"ClickFile", kMainWindow, Target::File, Gesture::Click, false, 0},
        MouseCase{"ClickComputer", kMainWindow, Target::Computer, Gesture::Click, false, 0},
        MouseCase{"DoubleClickFolderTwice", kMainWindow, Target::Folder, Gesture::DoubleClick,
                  false, 2},
        MouseCase{"ClickExpandButton", kMainWindow, Target::FolderButton, Gesture::Click, false, 0},
        MouseCase{"ClickRightOfLabel", kMainWindow, Target::RightOfFolder, Gesture::Click, false,
                  0},
        MouseCase{"RightClickSelected", kMainWindow, Target::Folder, Gesture::RightClick, true, 1},
        MouseCase{"RightClickOther", kMainWindow, Target::Folder, Gesture::RightClick, false, 0},
        // All off: only the second press of a double-click chooses, files too.
        MouseCase{"NoneClickFolder", kNone, Target::Folder, Gesture::Click, false, 0},
        MouseCase{"NoneDoubleClickFolder", kNone, Target::Folder, Gesture::DoubleClick, false, 1},
        MouseCase{"NoneDoubleClickFile", kNone, Target::File, Gesture::DoubleClick, false, 1},
        MouseCase{"NoneDoubleClickDrive", kNone, Target::Drive, Gesture::DoubleClick, false, 1},
        // Only files: folders are never chosen, drives still are.
        MouseCase{"FilesDoubleClickFile", kOnlyFiles, Target::File, Gesture::DoubleClick, false, 1},
        MouseCase{"FilesDoubleClickDrive", kOnlyFiles, Target::Drive, Gesture::DoubleClick, false,
                  1},
        MouseCase{"FilesDoubleClickFolder", kOnlyFiles, Target::Folder, Gesture::DoubleClick, false,
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardTest, MovingTheSelectionRaisesNothing) {
  TempFolder folder;
  folder.MakeFolder(L"Folder1");
  folder.MakeFolder(L"Folder2");
  TreeHost host;
  FolderTree& tree = host.Tree();
  // Under these settings a mouse click on Folder2 would choose it, so silence here is due to the
  // keyboard.
  tree.ChoosesFoldersOnly = tree.ChoosesOnSinglePress = true;
  int events = 0;
  tree.OnPathChosen = [&](FolderTree&, std::wstring) { ++events; };
  tree.SelectPath(folder.Path() + L"Folder1\\");

  // Folder1 is empty, so the next row down is Folder2 and not an entry inside Folder1.
  SendMessageW(host.TreeHandle(), WM_KEYDOWN, VK_DOWN, 0);
  PumpMessages();
  // Shows that the key did move the selection; without that, zero events would mean nothing.
  EXPECT_EQ(tree.SelectedPath(), folder.TreePath(L"Folder2\\"));
  EXPECT_EQ(events, 0);
}

}  // namespace
}  // namespace quillspan::dirtree::test
