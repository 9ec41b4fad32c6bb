/*
 * Runs the file helpers on real files and folders, built for each test in a temporary folder, and
 * checks what they answer and what they leave on the disk. Failure is expected as false or as an
 * empty optional, so the tests pair working paths with missing or blocked ones. Long paths are
 * covered in two steps: first the conversion to the extended form as plain text, then the helpers
 * on a folder tree deeper than MAX_PATH. One test changes the TMP variable of the whole process
 * and has to put it back.
 */
#include "win/file_system.h"

#include <gtest/gtest.h>

#include "test_folder.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan::win {
namespace {

using test::TestFolder;

TEST(FileSystem, LookUpFindsExactlyOneEntryAndHonoursHiddenAndSystem) {
  TestFolder root;
  test::MakeFolder(root / L"plain");
  test::MakeFolder(root / L"hidden");
  SetFileAttributesW((root / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  test::WriteFileBytes(root / L"file.txt", "x");
  test::WriteFileBytes(root / L"system.txt", "x");
  // The system attribute alone, without hidden, is enough to make an entry count as hidden in the
  // lookup.
  SetFileAttributesW((root / L"system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);

  const struct {
    const wchar_t* relative;
    bool foundWithHidden, foundWithoutHidden, folder;
  } cases[] = {
      {L"plain", true, true, true},
      {L"hidden", true, false, true},
      {L"file.txt", true, true, false},
      {L"system.txt", true, false, false},
      {L"missing", false, false, false},
      {L"pla*", false, false, false},  // would match "plain" as a pattern
      {L"file.tx?", false, false, false},
      {L"*", false, false, false},
  };
  for (const auto& c : cases) {
    // Names the case in each failure message; the text is converted because the messages are made
    // of narrow characters.
    SCOPED_TRACE(testing::Message() << win::WideToUtf8(c.relative));
    const std::wstring path = root / c.relative;
    const auto with = LookUpEntry(path, HiddenEntries::Found);
    const auto without = LookUpEntry(path, HiddenEntries::NotFound);
    EXPECT_EQ(with.has_value(), c.foundWithHidden);
    EXPECT_EQ(without.has_value(), c.foundWithoutHidden);
    // Looks inside the result only when there is one, since the missing and pattern cases rightly
    // give none.
    if (with) {
      EXPECT_EQ(with->IsFolder(), c.folder);
      EXPECT_EQ(with->name, c.relative);
    }
  }
}

TEST(FileSystem, FileExistsOnlyForFiles) {
  TestFolder root;
  test::MakeFolder(root / L"dir");
  test::WriteFileBytes(root / L"ro.txt", "x");
  // Neither attribute may keep the file from being found; unlike the lookup above, this function
  // offers no choice about hidden entries.
  SetFileAttributesW((root / L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(FileExists(root / L"dir"));
  EXPECT_TRUE(FileExists(root / L"ro.txt"));
  EXPECT_FALSE(FileExists(root / L"none"));
}

TEST(FileSystem, ClearReadOnlyKeepsTheOtherAttributes) {
  TestFolder root;
  const std::wstring path = root / L"ro.txt";
  test::WriteFileBytes(path, "x");
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(ClearReadOnly(path));
  // Compares just these two bits, because the file system may set others, such as the archive bit.
  // From 1 and 2 together, 2 must remain.
  EXPECT_EQ(test::Attributes(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(ClearReadOnly(root / L"none"));
}

TEST(FileSystem, CreateFolderMakesOneLevelAndFailsOnAnythingInTheWay) {
  TestFolder root;
  test::WriteFileBytes(root / L"file", "x");
  EXPECT_TRUE(CreateFolder(root / L"a"));
  // The same call that has just succeeded must now fail, so an existing folder is not reported as
  // created.
  EXPECT_FALSE(CreateFolder(root / L"a"));        // exists already
  EXPECT_FALSE(CreateFolder(root / L"b\\c"));     // parent missing
  EXPECT_FALSE(CreateFolder(root / L"file"));     // a file of that name
  EXPECT_FALSE(CreateFolder(root / L"file\\d"));  // parent is a file
  EXPECT_TRUE(RemoveFolder(root / L"a"));
  EXPECT_FALSE(test::Exists(root / L"a"));
}

TEST(FileSystem, LastWriteTimeRoundTripsThroughLocalDosTimes) {
  TestFolder root;
  const std::wstring path = root / L"t.bin";
  // 2024-03-05 13:07:08, 1999-12-31 23:59:58, 1980-01-01 00:00:00 (both ends of the range
  // a package can hold in practice) and a summer date.
  for (std::int32_t dos : {std::int32_t(0x586568E4), std::int32_t(0x279FBF7D),
                           std::int32_t(0x00210000), std::int32_t(0x50E17A3C)}) {
    SCOPED_TRACE(dos);
    test::WriteFileBytes(path, "x");
    {
      // Opened without sharing, so the inner block has to close the handle before the time is read
      // by path. DOS times count in steps of two seconds, and the values used here have even
      // seconds, so they come back unchanged. The last one is 2020-07-01 15:17:56, where daylight
      // saving can apply.
      UniqueFile file(
          CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      ASSERT_TRUE(SetLastWriteFromDosTime(file.get(), dos));
    }
    EXPECT_EQ(LastWriteDosTime(path), dos);
  }
  EXPECT_FALSE(LastWriteDosTime(root / L"none").has_value());
}

TEST(FileSystem, FreeBytesOfAFolderOrTheNearestOneAboveIt) {
  TestFolder root;
  const auto here = FolderFreeBytes(root.Path());
  ASSERT_TRUE(here.has_value());
  EXPECT_GT(*here, 0);
  // Missing levels below an existing folder, a file, a relative path: the folder above tells.
  test::WriteFileBytes(root / L"file.txt", "x");
  for (const std::wstring& path :
       {root / L"missing\\deeper", root / L"file.txt", root.Path() + L"\\"}) {
    // Just the presence of an answer is checked, as the free space can change between two calls.
    EXPECT_TRUE(FolderFreeBytes(path).has_value()) << WideToUtf8(path);
  }
  EXPECT_TRUE(FolderFreeBytes(L"C:\\").has_value());
  // Nothing to ask: no folder, a drive that is not there, a share that cannot be reached.
  for (const wchar_t* path : {L"", L"Q:\\nada", L"\\\\servidor\\pasta\\nada"}) {
    // An empty path must not be taken for the current folder. The test counts on a machine with a
    // drive C: and without a drive Q:.
    EXPECT_FALSE(FolderFreeBytes(path).has_value()) << WideToUtf8(path);
  }
}

TEST(FileSystem, ExtendedLengthFormOfLongPathsOnly) {
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring here = current;
  // The root of a drive already ends in a backslash, and a second one would spoil the expected
  // text.
  if (here.back() != L'\\') here += L'\\';
  const std::wstring level(100, L'a');
  const std::wstring deep = level + L"\\" + level + L"\\" + level;      // 302 characters
  // Three characters and 244 more make 247, the longest path left as it is. One more makes 248,
  // the length from which CreateDirectoryW refuses a plain path.
  const std::wstring longestPlain = L"C:\\" + std::wstring(244, L'b');  // 247 characters

  // The extended prefix switches off the system's own clean-up of paths, so dots, forward slashes
  // and relative parts must be resolved before it is added. Short paths come back untouched, even
  // with dots in them, and paths that already have the prefix do not get a second one.
  const struct {
    const char* what;
    std::wstring path, expected;
  } cases[] = {
      {"short", L"C:\\Temp\\a.txt", L"C:\\Temp\\a.txt"},
      {"short relative", L"a\\..\\b.txt", L"a\\..\\b.txt"},
      {"longest plain", longestPlain, longestPlain},
      {"one more", longestPlain + L"c", L"\\\\?\\" + longestPlain + L"c"},
      {"long absolute", L"C:\\" + deep, L"\\\\?\\C:\\" + deep},
      {"long, folded", L"C:\\x\\..\\" + deep + L"/.\\f", L"\\\\?\\C:\\" + deep + L"\\f"},
      {"long relative", deep, L"\\\\?\\" + here + deep},
      {"long UNC", L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
      {"prefixed", L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
      {"prefixed UNC", L"\\\\?\\UNC\\server\\share\\" + deep,
       L"\\\\?\\UNC\\server\\share\\" + deep},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.path), c.expected) << c.what;
  }
}

TEST(FileSystem, FileFunctionsWorkPastMaxPath) {
  TestFolder root;
  std::wstring deep = root.Path();
  // Each round adds 61 characters and one level: a root of 50 passes 111, 172, 233 and 294 and
  // stops at 355.
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(60, L'p');
    ASSERT_TRUE(CreateFolder(deep)) << deep.size();
  }
  const std::wstring file = deep + L"\\" + std::wstring(50, L'f') + L".txt";
  {
    // CreateFileW is called directly and needs the extended form, while the helpers below get the
    // plain long path and must convert it themselves.
    UniqueFile out(CreateFileW(ExtendedLengthPath(file).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(out);
    EXPECT_TRUE(SetLastWriteFromDosTime(out.get(), 0x586568E4));
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(LastWriteDosTime(file), 0x586568E4);
  EXPECT_TRUE(SetFileAttributesTo(file, FILE_ATTRIBUTE_READONLY));
  // Windows does not delete a read-only file, so the attribute has to be gone before the deletion
  // below.
  EXPECT_TRUE(ClearReadOnly(file));
  const auto entry = LookUpEntry(file, HiddenEntries::Found);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, std::wstring(50, L'f') + L".txt");
  EXPECT_TRUE(FolderFreeBytes(deep + L"\\novo").has_value());
  EXPECT_TRUE(DeleteFileAt(file));
  // Goes from the deepest folder upwards, because a folder must be empty to be removed. Each round
  // cuts the path at its last backslash until just the root is left.
  for (; deep.size() > root.Path().size(); deep.resize(deep.rfind(L'\\'))) {
    EXPECT_TRUE(RemoveFolder(deep)) << deep.size();
  }
}

TEST(FileSystem, RunningProgramPath) {
  const std::wstring path = RunningProgramPath();
  // Ties the test to the name of its own program; building it under another name makes this fail.
  EXPECT_TRUE(path.ends_with(L"win_tests.exe")) << WideToUtf8(path);
  EXPECT_TRUE(FileExists(path));
}

TEST(FileSystem, TempFolderAndFullPath) {
  const std::wstring temp = TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
  // Its long form: a short 8.3 name in TMP is spelled out.
  wchar_t shortForm[MAX_PATH];
  const DWORD shortLength = GetShortPathNameW(temp.c_str(), shortForm, MAX_PATH);
  // On success the length is below the buffer size; a buffer too small gives the size needed
  // instead. On a volume without short names the short form equals the long one, and the
  // comparison below then proves less.
  ASSERT_TRUE(shortLength > 0 && shortLength < MAX_PATH);
  wchar_t previous[MAX_PATH];
  const DWORD previousLength = GetEnvironmentVariableW(L"TMP", previous, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", shortForm);
  EXPECT_EQ(TempFolder(), temp) << WideToUtf8(shortForm);
  // A null value removes the variable, which is right when it was not set before. An assertion
  // that ended the test between the change and this line would leave the short form in place.
  SetEnvironmentVariableW(L"TMP", previousLength > 0 ? previous : nullptr);
  // The closing backslash is cut off because the lookup wants the name of an entry, and a path
  // ending in a backslash has none.
  EXPECT_TRUE(LookUpEntry(temp.substr(0, temp.size() - 1), HiddenEntries::Found).has_value());

  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring here = current;
  if (here.back() != L'\\') here += L'\\';
  EXPECT_EQ(FullPath(L"abc"), here + L"abc");
  // A path that starts with a backslash but names no drive belongs to the current drive, whose
  // letter and colon are the first two characters here.
  EXPECT_EQ(FullPath(L"\\Temp"), here.substr(0, 2) + L"\\Temp");
}

}  // namespace
}  // namespace quillspan::win
