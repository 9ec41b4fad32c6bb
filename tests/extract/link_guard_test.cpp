#include "extract/link_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "folder_link.h"
#include "test_folder.h"

namespace quillspan {
namespace {

using test::TestFolder;

// The run's files come folder by folder; the guard (with a look at the file's own level)
// answers as the level-by-level look would, whatever order the folders come in.
TEST(FolderLinkGuard, AnswersAsTheLookAtEveryLevel) {
  TestFolder root;
  for (const wchar_t* folder : {L"a", L"a\\b", L"a\\b\\c", L"d"}) test::MakeFolder(root / folder);
  test::MakeFolder(root / L"elsewhere");
  test::FolderLink link(root / L"a\\linked", root / L"elsewhere");
  const std::size_t rootLength = root.Path().size() + 1;
  FolderLinkGuard guard(rootLength);
  for (const wchar_t* target :
       {L"top.txt", L"a\\1", L"a\\2", L"a\\b\\c\\3", L"a\\b\\4", L"a\\linked\\5", L"a\\6",
        L"a\\linked\\7", L"d\\8", L"a\\b\\c\\9", L"new\\10", L"a\\\\b\\11", L"a/b/12"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(guard.FolderGoesThroughLink(root / target) || IsLink(root / target),
              GoesThroughLink(root / target, rootLength));
  }
  if (link.Made()) {
    EXPECT_TRUE(guard.FolderGoesThroughLink(root / L"a\\linked\\13"));
  }
}

// A held folder cannot be removed or renamed, so it cannot become a link between two of
// its files; its files can still be made and replaced. Release lets it go.
TEST(FolderLinkGuard, HeldFoldersStayWhereTheyAre) {
  TestFolder root;
  test::MakeFolder(root / L"a");
  test::MakeFolder(root / L"a\\b");
  FolderLinkGuard guard(root.Path().size() + 1);
  ASSERT_FALSE(guard.FolderGoesThroughLink(root / L"a\\b\\f.txt"));
  test::WriteFileBytes(root / L"a\\b\\f.txt", "old");
  test::WriteFileBytes(root / L"a\\b\\g.txt", "new");
  EXPECT_TRUE(MoveFileExW((root / L"a\\b\\g.txt").c_str(), (root / L"a\\b\\f.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileW((root / L"a\\b").c_str(), (root / L"a\\moved").c_str()));
  EXPECT_FALSE(MoveFileW((root / L"a").c_str(), (root / L"moved").c_str()));

  // A folder beside it: the shared level stays held, the other is let go.
  test::MakeFolder(root / L"a\\c");
  ASSERT_FALSE(guard.FolderGoesThroughLink(root / L"a\\c\\h.txt"));
  EXPECT_TRUE(MoveFileW((root / L"a\\b").c_str(), (root / L"a\\moved").c_str()));
  EXPECT_FALSE(MoveFileW((root / L"a").c_str(), (root / L"moved").c_str()));

  guard.Release();
  EXPECT_TRUE(DeleteFileW((root / L"a\\moved\\f.txt").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((root / L"a\\moved").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((root / L"a\\c").c_str()));
  EXPECT_TRUE(RemoveDirectoryW((root / L"a").c_str()));
}

}  // namespace
}  // namespace quillspan
