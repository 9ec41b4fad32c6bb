// Folder texts in a double-byte ANSI code page, where the second byte of a character can
// be 0x5C, the code of '\': the stub finds and adds separators on the decoded text only.
// Runs under code page 932 (the test extract_tests_code_page_932); skips itself elsewhere.
#include <gtest/gtest.h>

#include "extract/extract_action.h"
#include "extract/removal.h"
#include "extract/run_state.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"

namespace quillspan {
namespace {

TEST(DoubleByteNames, AFolderWhoseLastByteIs5CHoldsItsOwnFiles) {
  if (GetACP() != 932) GTEST_SKIP() << "needs the ANSI code page 932 (LC_ALL=ja_JP.UTF-8)";
  // 表 is 0x95 0x5C and ソ is 0x83 0x5C in code page 932.
  test::TestPackage package;
  package.File("raiz.txt", "r")
      .Folder("\x95\x5C")
      .File("a.txt", "a")
      .Folder("\x83\x5C")
      .Folder("\x83\x5C\\\x95\x5C")
      .File("b.txt", "b");
  test::TestFolder base;
  test::ScriptedScreen screen;
  const std::wstring destination = base / L"destino";
  screen.destinationText = destination;
  RunState state;
  ExtractAction(screen, package.WriteTo(base / L"pacote.exe"), state, {});

  EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{12, 33}));
  EXPECT_EQ(test::ReadFileBytes(destination + L"\\\u8868\\a.txt"), "a");
  EXPECT_EQ(test::ReadFileBytes(destination + L"\\\u30BD\\\u8868\\b.txt"), "b");
  EXPECT_FALSE(test::Exists(destination + L"\\\u8868a.txt"));
  EXPECT_FALSE(test::Exists(destination + L"\\\u30BD\\\u8868b.txt"));

  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  EXPECT_FALSE(test::Exists(destination));
}

}  // namespace
}  // namespace quillspan
