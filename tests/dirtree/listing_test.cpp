// What an opened folder lists, in what order, and which nodes get an expand button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dirtree/folder_reader.h"
#include "dirtree/folder_tree.h"
#include "dirtree/node_order.h"
#include "temp_folder.h"
#include "tree_host.h"

namespace quillspan::dirtree::test {
namespace {

// Makes real files and folders in a temporary folder, opens that folder in a live FolderTree and
// compares the tree view's nodes with the expected texts. Tests create their entries first and
// then call Listed or OpenTestFolder, because the tree reads the disk at the moment of opening.
// Changing a setting rebuilds the tree and drops the selection, so settings come before the
// opening and item handles are fetched after it. Two tests also call ReadFolder directly, which
// checks the reading without the tree. The last test needs no window and checks only how an icon
// size is picked.
class ListingTest : public ::testing::Test {
 protected:
  // Opens the test folder in the tree (reading it afresh) and returns its item.
  HTREEITEM OpenTestFolder(const std::wstring& relative = {}) {
    // Path() ends in a backslash, so relative is appended as it is and needs its own final
    // backslash to name a folder. The tree spells the drive letter in lower case, hence TreePath
    // in the comparison.
    host_.Tree().SelectPath(folder_.Path() + relative);
    // A fatal ASSERT cannot be used in a function that returns a value, so after a mismatch the
    // test goes on with whatever item is selected.
    EXPECT_EQ(host_.Tree().SelectedPath(), folder_.TreePath(relative));
    return SelectedItem(tree());
  }
  std::vector<std::wstring> Listed(const std::wstring& relative = {}) {
    return ChildTexts(tree(), OpenTestFolder(relative));
  }
  HWND tree() const { return host_.TreeHandle(); }

  // Members are destroyed in reverse order: the window and its tree go first, then the folder is
  // deleted from disk. Keep folder_ above host_.
  TempFolder folder_;
  TreeHost host_;
};

TEST_F(ListingTest, FoldersBeforeFilesEachSortedIgnoringCaseUnderTheLocale) {
  // Made in exactly the reverse of the expected order, so a listing left in creation order fails.
  for (const wchar_t* name : {L"Temp", L"system", L"Bola", L"azul", L"\u00C1rvore"})
    folder_.MakeFolder(name);
  // Zeta is a file without an extension: it must still come after the folders, as grouping goes by
  // kind and not by the look of the name.
  for (const wchar_t* name : {L"b.txt", L"Zeta", L"A.txt", L"c.TXT", L"\u00E1gua.txt"})
    folder_.MakeFile(name);

  // Á sorts with A under the locale, not after Z as its code would.
  EXPECT_EQ(Listed(),
            (std::vector<std::wstring>{L"\u00C1rvore", L"azul", L"Bola", L"system", L"Temp",
                                       L"A.txt", L"\u00E1gua.txt", L"b.txt", L"c.TXT", L"Zeta"}));
}

// Enough entries, made in an order unrelated to the sorted one, that sorting moves them
// along long chains; the expected order comes from CompareNames itself.
TEST_F(ListingTest, AFolderOfManyEntriesComesOutGroupedAndSorted) {
  std::vector<std::wstring> folders, files;
  for (int i = 0; i < 60; ++i) {
    // 61 is prime, so the 60 values of i give 60 different numbers: 0, 37, 13, 50 and so on. No
    // two names can then collide, even when case is ignored.
    const int scrambled = (i * 37) % 61;
    const std::wstring name =
        std::wstring(i % 3 ? L"item-" : L"Item_") + std::to_wstring(scrambled);
    // Every fourth entry is a folder, which gives 15 folders and 45 files. For example, i = 0
    // makes the folder Item_0, i = 1 the file item-37.txt and i = 2 the file item-13.DAT.
    if (i % 4 == 0) {
      folder_.MakeFolder(name);
      folders.push_back(name);
    } else {
      folder_.MakeFile(name + (i % 2 ? L".txt" : L".DAT"));
      files.push_back(name + (i % 2 ? L".txt" : L".DAT"));
    }
  }
  const auto byLocale = [](const std::wstring& a, const std::wstring& b) {
    return CompareNames(a, b) < 0;
  };
  // The two kinds are sorted apart and then joined, because a folder precedes any file whatever
  // their names.
  std::sort(folders.begin(), folders.end(), byLocale);
  std::sort(files.begin(), files.end(), byLocale);
  std::vector<std::wstring> expected = folders;
  expected.insert(expected.end(), files.begin(), files.end());

  std::vector<std::wstring> read;
  // Reading without the tree first tells a wrong order in the reader from one brought in by the
  // tree.
  for (const ListedEntry& entry : ReadFolder(folder_.Path(), {})) read.push_back(entry.Name);
  EXPECT_EQ(read, expected);
  EXPECT_EQ(Listed(), expected);
}

TEST_F(ListingTest, ExpandButtonOnlyWhereSomethingIsListed) {
  folder_.MakeFolder(L"empty");
  folder_.MakeFolder(L"onlyFile");
  folder_.MakeFile(L"onlyFile\\x.txt");
  folder_.MakeFolder(L"onlyFolder");
  folder_.MakeFolder(L"onlyFolder\\sub");
  folder_.MakeFolder(L"onlyHidden");
  // Under the default settings a hidden file is not listed, so its folder must look as empty as
  // the first one.
  folder_.MakeFile(L"onlyHidden\\h.txt", FILE_ATTRIBUTE_HIDDEN);

  // None of these four folders has been opened yet: a button here comes from a placeholder child,
  // not from entries already read.
  EXPECT_EQ(
      ShownChildren(tree(), OpenTestFolder()),
      (std::vector<ShownNode>{
          {L"empty", false}, {L"onlyFile", true}, {L"onlyFolder", true}, {L"onlyHidden", false}}));
}

TEST_F(ListingTest, HiddenAndSystemEntriesLeftOutByDefault) {
  folder_.MakeFolder(L"hiddenFolder", FILE_ATTRIBUTE_HIDDEN);
  folder_.MakeFolder(L"systemFolder", FILE_ATTRIBUTE_SYSTEM);
  folder_.MakeFolder(L"shown");
  folder_.MakeFile(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  folder_.MakeFile(L"system.txt", FILE_ATTRIBUTE_SYSTEM);
  folder_.MakeFile(L"readonly.txt", FILE_ATTRIBUTE_READONLY);
  folder_.MakeFile(L"shown.txt");

  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"shown", L"readonly.txt", L"shown.txt"}));
}

// One folder, listed under each combination of settings that changes what shows. (Wine
// gives every file the archive bit, so read-only stands in for an attribute that only
// some files carry.)
void MakeSettingsFixture(TempFolder& folder) {
  // Docs and D.doc both start with d, so one pattern can match a folder and a file. The capital in
  // D.doc also shows that case does not affect the order among the files.
  folder.MakeFolder(L"Docs");
  folder.MakeFolder(L"Hid", FILE_ATTRIBUTE_HIDDEN);
  folder.MakeFile(L"a.txt", FILE_ATTRIBUTE_READONLY);
  folder.MakeFile(L"b.doc");
  folder.MakeFile(L"c.txt", FILE_ATTRIBUTE_HIDDEN);
  folder.MakeFile(L"D.doc", FILE_ATTRIBUTE_READONLY);
  folder.MakeFile(L"e.bin");
}

struct SettingsCase {
  const char* name;
  AttributeSet attributes;
  const wchar_t* mask;
  bool readFiles;
  // Expected texts in display order, an entry being repeated when it is to be listed twice.
  std::vector<std::wstring> listed;
};

class SettingsTest : public ListingTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTest, ListsWhatTheSettingsLetThrough) {
  MakeSettingsFixture(folder_);
  const SettingsCase& c = GetParam();
  FolderTree& tree = host_.Tree();
  // All three are set before the folder is opened, since a setter given a new value rebuilds the
  // tree.
  tree.SetListedAttributes(c.attributes);
  tree.SetMask(c.mask);
  tree.SetReadFiles(c.readFiles);

  EXPECT_EQ(Listed(), c.listed);
}

// Folders are not held to the mask: Docs stays under *.txt;*.doc and even under a lone semicolon.
// With *.doc;d* the file D.doc matches both patterns and comes twice, b.doc matches one and comes
// once, and Docs still comes once.
INSTANTIATE_TEST_SUITE_P(
    AttributesMaskReadFiles, SettingsTest,
    ::testing::Values(
        SettingsCase{"Defaults",
                     kDefaultListedAttributes,
                     L"*.*",
                     true,
                     {L"Docs", L"a.txt", L"b.doc", L"D.doc", L"e.bin"}},
        SettingsCase{"NoFiles", kDefaultListedAttributes, L"*.*", false, {L"Docs"}},
        SettingsCase{"DirectoryAloneNoFiles", {kDirectoryAttr}, L"*.*", true, {L"Docs"}},
        SettingsCase{"FilesWithAnAttributeOfTheSet",
                     {kDirectoryAttr, kReadOnlyAttr},
                     L"*.*",
                     true,
                     {L"Docs", L"a.txt", L"D.doc"}},
        SettingsCase{"HiddenBroughtIn",
                     {kDirectoryAttr, kNormalAttr, kHiddenAttr},
                     L"*.*",
                     true,
                     {L"Docs", L"Hid", L"a.txt", L"b.doc", L"c.txt", L"D.doc", L"e.bin"}},
        SettingsCase{"TwoPatternsSortedTogether",
                     kDefaultListedAttributes,
                     L"*.txt;*.doc",
                     true,
                     {L"Docs", L"a.txt", L"b.doc", L"D.doc"}},
        SettingsCase{"EntryMatchingTwoPatternsTwice",
                     kDefaultListedAttributes,
                     L"*.doc;d*",
                     true,
                     {L"Docs", L"b.doc", L"D.doc", L"D.doc"}},
        SettingsCase{"EmptyPatternsMatchNothing", kDefaultListedAttributes, L";", true, {L"Docs"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without kDirectoryAttr no folder is listed, so no folder below a drive can be reached.
TEST_F(ListingTest, WithoutDirectoryNoFoldersAtAll) {
  MakeSettingsFixture(folder_);
  host_.Tree().SetListedAttributes({kNormalAttr});

  // Files directly under a drive may still be listed, so the check is that no node there has a
  // child, not that the drive is empty.
  for (HTREEITEM drive : ChildItems(tree(), RootItem(tree())))
    for (HTREEITEM child : ChildItems(tree(), drive))
      EXPECT_EQ(TreeView_GetChild(tree(), child), nullptr) << "a folder under a drive";
  std::vector<std::wstring> listed;
  for (const ListedEntry& entry : ReadFolder(folder_.Path(), {L"*.*", {kNormalAttr}, true}))
    listed.push_back(entry.Name);
  // The read-only a.txt and D.doc pass with kNormalAttr alone, while the hidden c.txt does not.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"a.txt", L"b.doc", L"D.doc", L"e.bin"}));
}

TEST_F(ListingTest, WithoutFilesAFolderOfFilesKeepsItsButtonUntilOpened) {
  folder_.MakeFolder(L"files");
  folder_.MakeFile(L"files\\x.txt");
  host_.Tree().SetReadFiles(false);

  const HTREEITEM files = ChildNamed(tree(), OpenTestFolder(), L"files");
  ASSERT_NE(files, nullptr);
  // This child is the placeholder behind the button. Expanding reads the folder, finds nothing to
  // list and leaves the node without children.
  EXPECT_NE(TreeView_GetChild(tree(), files), nullptr);
  host_.Tree().ExpandItem(files);
  EXPECT_EQ(TreeView_GetChild(tree(), files), nullptr);
}

TEST_F(ListingTest, CollapseAndReopenShowsEntriesMadeInBetween) {
  folder_.MakeFolder(L"box");
  folder_.MakeFile(L"box\\old.txt");
  // The handle of box outlives the collapse and the reopening; only the items below it are
  // replaced.
  const HTREEITEM box = ChildNamed(tree(), OpenTestFolder(), L"box");
  ASSERT_TRUE(host_.Tree().ExpandItem(box));
  EXPECT_EQ(ChildTexts(tree(), box), std::vector<std::wstring>{L"old.txt"});

  // Made while box is open, so they can appear only if the collapse drops the old children and the
  // next expansion reads the disk again.
  folder_.MakeFile(L"box\\new.txt");
  folder_.MakeFolder(L"box\\sub");
  host_.Tree().CollapseItem(box);
  EXPECT_FALSE(IsExpanded(tree(), box));
  ASSERT_TRUE(host_.Tree().ExpandItem(box));
  EXPECT_EQ(ChildTexts(tree(), box), (std::vector<std::wstring>{L"sub", L"new.txt", L"old.txt"}));
}

TEST_F(ListingTest, UserCollapseWithKeyboardDiscardsContents) {
  folder_.MakeFolder(L"box");
  folder_.MakeFile(L"box\\old.txt");
  const HTREEITEM box = ChildNamed(tree(), OpenTestFolder(), L"box");
  // The plus and minus keys act on the selected item, and OpenTestFolder has left the selection on
  // the parent.
  TreeView_SelectItem(tree(), box);
  // The keyboard goes through the tree view's own expansion and its notifications.
  SendMessageW(tree(), WM_KEYDOWN, VK_ADD, 0);
  EXPECT_TRUE(IsExpanded(tree(), box));
  // Shows up after the last key press only if the collapse by keyboard discarded the children, as
  // CollapseItem does.
  folder_.MakeFile(L"box\\new.txt");
  SendMessageW(tree(), WM_KEYDOWN, VK_SUBTRACT, 0);
  EXPECT_FALSE(IsExpanded(tree(), box));
  SendMessageW(tree(), WM_KEYDOWN, VK_ADD, 0);
  EXPECT_EQ(ChildTexts(tree(), box), (std::vector<std::wstring>{L"new.txt", L"old.txt"}));
}

TEST_F(ListingTest, CollapsingTheRootKeepsEachDrivesChildren) {
  const HTREEITEM root = RootItem(tree());
  const HTREEITEM drive = ChildItems(tree(), root).front();
  const std::vector<HTREEITEM> before = ChildItems(tree(), drive);
  // With no children to begin with, the final comparison would hold without proving anything.
  ASSERT_FALSE(before.empty());

  host_.Tree().CollapseItem(root);
  EXPECT_FALSE(IsExpanded(tree(), root));
  ASSERT_TRUE(host_.Tree().ExpandItem(root));
  // Compares handles, not texts: equal handles mean that the nodes were kept and not read again,
  // unlike those of a collapsed folder.
  EXPECT_EQ(ChildItems(tree(), drive), before);
}

TEST_F(ListingTest, SettingTheSameValueDoesNotRebuild) {
  FolderTree& tree = host_.Tree();
  OpenTestFolder();
  const std::wstring selected = tree.SelectedPath();

  // These three are the values the tree starts with, so none of the calls may cost it the
  // selection.
  tree.SetMask(L"*.*");
  tree.SetListedAttributes(kDefaultListedAttributes);
  tree.SetReadFiles(true);
  EXPECT_EQ(tree.SelectedPath(), selected);

  tree.SetMask(L"*.txt");  // a rebuild loses the selection
  EXPECT_EQ(tree.SelectedPath(), L"");
}

TEST_F(ListingTest, NodesShowShellIcons) {
  folder_.MakeFolder(L"folder");
  folder_.MakeFile(L"text.txt");
  const HTREEITEM opened = OpenTestFolder();
  // The shell's list comes after the tree's first paint, from the message queue.
  RedrawWindow(tree(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The redraw above paints at once, but the image list is set by a queued message, which has to
  // be handled before the list is asked for.
  PumpMessages();
  ASSERT_NE(TreeView_GetImageList(tree(), TVSIL_NORMAL), nullptr);
  // Small icons of the screen's resolution.
  int width = 0, height = 0;
  ASSERT_TRUE(ImageList_GetIconSize(TreeView_GetImageList(tree(), TVSIL_NORMAL), &width, &height));
  EXPECT_EQ(width, GetSystemMetrics(SM_CXSMICON));

  auto imageOf = [&](HTREEITEM handle) {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_HANDLE;
    item.hItem = handle;
    TreeView_GetItem(tree(), &item);
    return item.iImage;
  };
  EXPECT_EQ(imageOf(RootItem(tree())), host_.Tree().ComputerImage());
  // Folder and file must differ in image index, which would fail if all nodes got one common icon.
  EXPECT_NE(imageOf(ChildNamed(tree(), opened, L"folder")),
            imageOf(ChildNamed(tree(), opened, L"text.txt")));
}

// On a screen of another resolution than the system's, the tree takes the shell's list
// (small, large, extra large) whose icons come closest to that screen's small icons.
TEST(ShellIconLists, TheClosestSizeIsTaken) {
  const struct {
    // Icon widths of the lists in order; 0 stands for a list that is missing.
    int widths[3];
    int wanted;
    // Index into widths. For 36 the distances are 20, 4 and 12, which gives 1. For 24 both 16 and
    // 32 are 8 away, and the larger wins. With the middle list missing, 16 and 48 are both 16 away
    // from 32, so the result is 2.
    std::size_t taken;
  } cases[] = {
      {{16, 32, 48}, 16, 0}, {{16, 32, 48}, 32, 1}, {{16, 32, 48}, 36, 1},
      {{16, 32, 48}, 24, 1},  // a tie: the larger icons
      {{16, 32, 48}, 64, 2}, {{24, 48, 72}, 20, 0}, {{16, 0, 48}, 32, 2},  // one list missing
      {{16, 0, 0}, 48, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClosestIconSize(c.widths, 3, c.wanted), c.taken) << c.wanted;
  }
}

}  // namespace
}  // namespace quillspan::dirtree::test
