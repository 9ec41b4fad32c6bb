// SelectPath opens and selects the nodes along a path as far as they exist;
// SelectedPath spells the selected node's path as the tree lists it.
#include <gtest/gtest.h>

#include "dirtree/folder_tree.h"
#include "temp_folder.h"
#include "tree_host.h"

namespace quillspan::dirtree::test {
namespace {

class SelectPathTest : public ::testing::Test {
 protected:
  SelectPathTest() {
    folder_.MakeFolder(L"Alpha");
    folder_.MakeFolder(L"Alpha\\Beta");
    folder_.MakeFolder(L"Alpha\\Beta\\Gamma");
    folder_.MakeFile(L"Alpha\\Beta\\notes.txt");
    folder_.MakeFile(L"Alpha\\file.txt");
    host_.Tree().OnPathChosen = [this](FolderTree&, std::wstring) { ++events_; };
  }
  FolderTree& tree() { return host_.Tree(); }

  TempFolder folder_;
  TreeHost host_;
  int events_ = 0;
};

// Paths relative to the test folder (the folder's own path is put in front), and the
// tree path that ends up selected.
struct WalkCase {
  const char* name;
  const wchar_t* given;
  const wchar_t* selected;
};

class SelectPathWalkTest : public SelectPathTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SelectPathWalkTest, SelectsTheDeepestNodeReached) {
  tree().SelectPath(folder_.Path() + GetParam().given);
  EXPECT_EQ(tree().SelectedPath(), folder_.TreePath(GetParam().selected));
  EXPECT_EQ(events_, 0);
  // Taken out of drawing during the walk, shown again after it.
  EXPECT_TRUE(IsWindowVisible(host_.TreeHandle()));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SelectPathWalkTest,
    ::testing::Values(WalkCase{"Folder", L"Alpha\\Beta\\", L"Alpha\\Beta\\"},
                      WalkCase{"NamesAsListed", L"ALPHA\\beta\\GAMMA\\", L"Alpha\\Beta\\Gamma\\"},
                      WalkCase{"File", L"Alpha\\Beta\\NOTES.TXT", L"Alpha\\Beta\\notes.txt"},
                      // Without the final backslash the last name is looked for as a file.
                      WalkCase{"NoFinalBackslash", L"Alpha\\Beta", L"Alpha\\"},
                      WalkCase{"MissingMiddleFolder", L"Alpha\\Missing\\Gamma\\", L"Alpha\\"},
                      WalkCase{"FolderNamedAsFile", L"Alpha\\file.txt\\", L"Alpha\\"},
                      WalkCase{"DoubledBackslash", L"Alpha\\\\Beta\\", L"Alpha\\"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectPathTest, MissingMiddleFolderLeavesTheLastOneOpen) {
  tree().SelectPath(folder_.Path() + L"Alpha\\Missing\\Gamma\\");
  const HWND view = host_.TreeHandle();
  EXPECT_TRUE(IsExpanded(view, SelectedItem(view)));
  EXPECT_EQ(ChildTexts(view, SelectedItem(view)),
            (std::vector<std::wstring>{L"Beta", L"file.txt"}));
}

TEST_F(SelectPathTest, DrivesAndPathsWithoutADrive) {
  struct Case {
    std::wstring given;
    std::wstring selected;  // empty: the selection stays where it was
  };
  const std::wstring start = folder_.TreePath(L"Alpha\\");
  for (const Case& c : std::vector<Case>{{L"C:", L"c:\\"},
                                         {L"C:\\", L"c:\\"},
                                         {L"c:\\", L"c:\\"},
                                         // Relative to the drive's current folder: the
                                         // drive is as far as the tree can go.
                                         {L"C:Alpha\\", L"c:\\"},
                                         {L"\\\\server\\share\\folder\\", L""},
                                         {L"Alpha\\Beta\\", L""},
                                         {L"\\Alpha\\", L""},
                                         {L"", L""},
                                         {L"C", L""},
                                         {L"Q:\\absent\\", L""}}) {
    tree().SelectPath(start);
    tree().SelectPath(c.given);
    EXPECT_EQ(tree().SelectedPath(), c.selected.empty() ? start : c.selected)
        << "given " << ::testing::PrintToString(c.given);
  }
  EXPECT_EQ(events_, 0);
}

TEST_F(SelectPathTest, SelectedPathRoundTrips) {
  for (const wchar_t* relative : {L"Alpha\\Beta\\", L"Alpha\\file.txt", L"Alpha\\Beta\\Gamma\\"}) {
    tree().SelectPath(folder_.Path() + relative);
    const std::wstring path = tree().SelectedPath();
    // The text, not the item: reading the folders again replaces their items.
    const std::wstring text = ItemText(host_.TreeHandle(), SelectedItem(host_.TreeHandle()));
    tree().SelectPath(folder_.Path());
    tree().SelectPath(path);
    EXPECT_EQ(tree().SelectedPath(), path);
    EXPECT_EQ(ItemText(host_.TreeHandle(), SelectedItem(host_.TreeHandle())), text);
  }
}

TEST_F(SelectPathTest, EveryFolderOnThePathIsReadAfresh) {
  tree().SelectPath(folder_.Path() + L"Alpha\\");
  folder_.MakeFolder(L"Alpha\\Later");
  tree().SelectPath(folder_.Path() + L"Alpha\\Later\\");
  EXPECT_EQ(tree().SelectedPath(), folder_.TreePath(L"Alpha\\Later\\"));
}

// The search compares keys of the kind the children were sorted by, whatever the case
// of the path given.
TEST_F(SelectPathTest, FindsEveryEntryOfAFolderOfManyEntries) {
  folder_.MakeFolder(L"Many");
  std::vector<std::wstring> entries;  // relative to Many, folders with their backslash
  for (int i = 0; i < 40; ++i) {
    const std::wstring name = std::wstring(i % 2 ? L"n" : L"N") + std::to_wstring((i * 13) % 41);
    if (i % 3 == 0) {
      folder_.MakeFolder(L"Many\\" + name);
      entries.push_back(name + L"\\");
    } else {
      folder_.MakeFile(L"Many\\" + name + L".txt");
      entries.push_back(name + L".txt");
    }
  }
  for (const std::wstring& entry : entries) {
    std::wstring shouted = entry;
    CharUpperBuffW(shouted.data(), static_cast<DWORD>(shouted.size()));
    tree().SelectPath(folder_.Path() + L"Many\\" + shouted);
    EXPECT_EQ(tree().SelectedPath(), folder_.TreePath(L"Many\\" + entry));
  }
}

TEST_F(SelectPathTest, NothingSelectedGivesEmptyPathAsDoesTheRoot) {
  EXPECT_EQ(tree().SelectedPath(), L"");
  TreeView_SelectItem(host_.TreeHandle(), RootItem(host_.TreeHandle()));
  EXPECT_EQ(tree().SelectedPath(), L"");
}

TEST_F(SelectPathTest, TheTemporaryFolderAsTheMainWindowProposesIt) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  wchar_t longTemp[MAX_PATH];
  ASSERT_NE(GetLongPathNameW(temp, longTemp, MAX_PATH), 0u);
  std::wstring expected = longTemp;
  expected[0] = static_cast<wchar_t>(towlower(expected[0]));

  tree().SelectPath(temp);
  EXPECT_EQ(tree().SelectedPath(), expected);
}

}  // namespace
}  // namespace quillspan::dirtree::test
