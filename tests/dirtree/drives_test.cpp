// The drive nodes: which drives show, their texts, and how drives whose media can change
// are left alone until opened. Drive kinds this machine lacks come from scripted answers;
// listings still go to the real disk (c: and z: exist under Wine, k: to n: do not).
#include "dirtree/drives.h"

#include <gtest/gtest.h>

#include <map>

#include "dirtree/folder_tree.h"
#include "tree_host.h"

namespace quillspan::dirtree::test {
namespace {

struct ScriptedDrives {
  std::map<wchar_t, UINT> types;
  std::map<wchar_t, std::wstring> labels;
  std::map<wchar_t, int> labelReads;

  DriveServices Services() {
    return {
        [this] {
          DWORD mask = 0;
          for (const auto& [letter, type] : types) mask |= 1u << (letter - L'a');
          return mask;
        },
        [this](wchar_t letter) { return types.at(letter); },
        [this](wchar_t letter) {
          ++labelReads[letter];
          return labels[letter];
        },
    };
  }
};

class DrivesTest : public ::testing::Test {
 protected:
  DrivesTest() {
    drives_.types = {{L'b', DRIVE_UNKNOWN},     {L'c', DRIVE_REMOVABLE},
                     {L'e', DRIVE_NO_ROOT_DIR}, {L'k', DRIVE_REMOVABLE},
                     {L'l', DRIVE_CDROM},       {L'm', DRIVE_REMOTE},
                     {L'n', DRIVE_RAMDISK},     {L'x', 7},
                     {L'z', DRIVE_FIXED}};
    drives_.labels = {{L'c', L"Vol-C"}, {L'k', L"FLOPPY"}, {L'l', L"Disc"},
                      {L'm', L"Net"},   {L'n', L"RAM"},    {L'z', L"Root"}};
  }
  HWND tree() const { return host_->TreeHandle(); }
  HTREEITEM Drive(wchar_t letter) {
    for (HTREEITEM item : ChildItems(tree(), RootItem(tree())))
      if (ItemText(tree(), item)[0] == letter) return item;
    return nullptr;
  }

  ScriptedDrives drives_;
  std::unique_ptr<TreeHost> host_;
};

TEST_F(DrivesTest, DrivesByKindInLetterOrderWithChangeableMediaLeftAlone) {
  host_ = std::make_unique<TreeHost>(drives_.Services());

  EXPECT_EQ(ItemText(tree(), RootItem(tree())), L"Computador");
  EXPECT_TRUE(IsExpanded(tree(), RootItem(tree())));
  // Removable drives keep an empty label until opened; remote and RAM drives that cannot
  // be listed get no button; the CD-ROM's label is read but its disc is not.
  EXPECT_EQ(ShownChildren(tree(), RootItem(tree())),
            (std::vector<ShownNode>{{L"c: []", true},
                                    {L"k: []", true},
                                    {L"l: [disc]", true},
                                    {L"m: [net]", false},
                                    {L"n: [ram]", false},
                                    {L"z: [root]", true}}));
  EXPECT_EQ(drives_.labelReads,
            (std::map<wchar_t, int>{{L'l', 1}, {L'm', 1}, {L'n', 1}, {L'z', 1}}));
  EXPECT_EQ(ItemText(tree(), TreeView_GetChild(tree(), Drive(L'c'))), L"");  // placeholder
}

// The window shows before the drives are read; what it shows open is read at once.
TEST_F(DrivesTest, FixedDrivesAreReadAfterTheFirstPaintUnlessOpenedBefore) {
  host_ = std::make_unique<TreeHost>(drives_.Services(), /*handleMessages=*/false);
  for (wchar_t letter : {L'm', L'n', L'z'})
    EXPECT_EQ(ShownChildren(tree(), Drive(letter)), (std::vector<ShownNode>{{L"", false}}))
        << "drive " << char(letter);

  host_->Tree().SelectPath(L"Z:\\tmp\\");
  EXPECT_EQ(host_->Tree().SelectedPath(), L"z:\\tmp\\");
  const HTREEITEM tmp = TreeView_GetSelection(tree());

  PumpMessages();
  // Read once: z: keeps what its opening read, and its selection.
  EXPECT_EQ(TreeView_GetSelection(tree()), tmp);
  EXPECT_TRUE(IsExpanded(tree(), Drive(L'z')));
  EXPECT_NE(ChildNamed(tree(), Drive(L'z'), L"usr"), nullptr);
  // Not listable: no button left.
  EXPECT_EQ(TreeView_GetChild(tree(), Drive(L'm')), nullptr);
  EXPECT_EQ(TreeView_GetChild(tree(), Drive(L'n')), nullptr);
  // The removable drive still waits for its opening.
  EXPECT_EQ(ShownChildren(tree(), Drive(L'k')), (std::vector<ShownNode>{{L"", false}}));
}

TEST_F(DrivesTest, OpeningARemovableDriveReadsItsLabelAndContents) {
  host_ = std::make_unique<TreeHost>(drives_.Services());

  ASSERT_TRUE(host_->Tree().ExpandItem(Drive(L'c')));
  EXPECT_EQ(ItemText(tree(), Drive(L'c')), L"c: [vol-c]");
  EXPECT_NE(ChildNamed(tree(), Drive(L'c'), L"windows"), nullptr);
}

TEST_F(DrivesTest, OpeningADriveWithoutMediumIsRefusedAndKeepsItsButton) {
  host_ = std::make_unique<TreeHost>(drives_.Services());
  drives_.labels[L'k'] = L"";

  EXPECT_FALSE(host_->Tree().ExpandItem(Drive(L'k')));
  EXPECT_FALSE(IsExpanded(tree(), Drive(L'k')));
  EXPECT_EQ(ShownChildren(tree(), Drive(L'k')), (std::vector<ShownNode>{{L"", false}}));
  EXPECT_EQ(ItemText(tree(), Drive(L'k')), L"k: []");

  // Through the tree view's own expansion, as the expand button does it.
  TreeView_SelectItem(tree(), Drive(L'k'));
  SendMessageW(tree(), WM_KEYDOWN, VK_ADD, 0);
  EXPECT_FALSE(IsExpanded(tree(), Drive(L'k')));
  EXPECT_NE(TreeView_GetChild(tree(), Drive(L'k')), nullptr);
}

TEST_F(DrivesTest, SelectPathOnADriveWithoutMediumStopsAtTheDrive) {
  host_ = std::make_unique<TreeHost>(drives_.Services());
  host_->Tree().SelectPath(L"K:\\some\\folder\\");
  EXPECT_EQ(host_->Tree().SelectedPath(), L"k:\\");
}

TEST(DriveLabel, BracketedInTheCaseOfTheLetter) {
  EXPECT_EQ(FormatDriveLabel(L'c', L"WIN98"), L"[win98]");
  EXPECT_EQ(FormatDriveLabel(L'C', L"MiXed \u00E7"), L"[MIXED \u00C7]");
  EXPECT_EQ(FormatDriveLabel(L'c', L""), L"[]");
}

TEST(DriveLabel, MachineDrivesShowTheirVolumeLabels) {
  TreeHost host;
  const HWND tree = host.TreeHandle();
  const std::vector<std::wstring> drives = ChildTexts(tree, RootItem(tree));
  ASSERT_GE(drives.size(), 2u);
  EXPECT_EQ(drives.front(), L"c: " + DriveLabel(L'c'));
  EXPECT_EQ(drives.back(), L"z: " + DriveLabel(L'z'));
}

}  // namespace
}  // namespace quillspan::dirtree::test
