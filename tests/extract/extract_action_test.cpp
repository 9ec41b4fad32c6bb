#include "extract/extract_action.h"

#include <gtest/gtest.h>

#include "extract/overwrite_policy.h"
#include "extract/package_reading.h"
#include "extract/run_state.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan {
namespace {

using test::kAge;
using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;
using test::TestPackage;

// One test's world: a package file and a destination below a fresh folder, the screen,
// the state the main window would own, and a count of launches.
class ExtractActionTest : public testing::Test {
 protected:
  TestFolder base;
  ScriptedScreen screen;
  RunState state;
  PackageHeader header;
  int launches = 0;

  std::wstring Destination() const { return base / L"dest"; }
  std::wstring Dest(const std::wstring& relative) const { return Destination() + L"\\" + relative; }

  void Use(const TestPackage& package) {
    header = package.WriteTo(base / L"pacote.exe");
    screen.destinationText = Destination();
  }
  void Extract() {
    ExtractAction(screen, header, state, [this] { ++launches; });
  }
  // Everything in base besides the package and the destination: must stay empty.
  std::vector<std::wstring> Outside() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW((base / L"*").c_str(), &data));
    if (!find) return names;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L".." && name != L"pacote.exe" && name != L"dest")
        names.push_back(name);
    } while (FindNextFileW(find.get(), &data));
    return names;
  }
};

TEST_F(ExtractActionTest, ExtractsTheTreeByteForByteAndHandsOverToTheLaunch) {
  const std::string big = test::NoiseBytes(200000, 11);
  TestPackage package;
  package.File("leia-me.txt", "ol\xE1", 0x586568E4)
      .Folder("sub")
      .File("big.bin", big, 0x279FBF7D)
      .File("vazio", "", 0x00210000)
      .Folder("sub\\inner\\")
      .File("a\xE7\xE3o.txt", "inner", 0x50E17A3C);
  Use(package);
  Extract();

  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{12, Destination()}, {33, L"Pacote de Teste"}}));
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(test::ReadFileBytes(Dest(L"leia-me.txt")), "ol\xE1");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"sub\\big.bin")), big);
  EXPECT_EQ(test::ReadFileBytes(Dest(L"sub\\vazio")), "");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"sub\\inner\\a\u00e7\u00e3o.txt")), "inner");
  EXPECT_EQ(win::LastWriteDosTime(Dest(L"leia-me.txt")), 0x586568E4);
  EXPECT_EQ(win::LastWriteDosTime(Dest(L"sub\\big.bin")), 0x279FBF7D);
  EXPECT_EQ(win::LastWriteDosTime(Dest(L"sub\\vazio")), 0x00210000);
  EXPECT_EQ(win::LastWriteDosTime(Dest(L"sub\\inner\\a\u00e7\u00e3o.txt")), 0x50E17A3C);

  EXPECT_EQ(state.DestinationRoot, Destination());
  EXPECT_EQ(state.CreatedLevels, 1);
  EXPECT_EQ(state.catalogue.Folders, (std::vector<std::string>{"", "sub\\", "sub\\inner\\"}));
  EXPECT_EQ(screen.progressCaption, L"Andamento da Descompress\u00e3o");
  EXPECT_EQ(screen.progressTotal, std::int32_t(big.size() + 8));
  EXPECT_EQ(screen.rebuilt, std::vector<std::wstring>{Destination()});
  EXPECT_EQ(screen.log.front(), "cursor appstarting");
  EXPECT_EQ(screen.log.back(), "cursor default");
  // The tree is rebuilt and message 33 shown only once the progress window is gone.
  const auto at = [&](const std::string& event) {
    return std::find(screen.log.begin(), screen.log.end(), event) - screen.log.begin();
  };
  EXPECT_LT(at("close progress"), at("rebuild"));
  EXPECT_LT(at("rebuild"), at("message 33"));
  EXPECT_FALSE(state.ActionInProgress);
}

TEST_F(ExtractActionTest, ProgressShowsEachFileBeforeAndAfterIt) {
  TestPackage package;
  package.File("a", "12345").Folder("d").File("b", "678");
  Use(package);
  Extract();
  const std::wstring root = Destination() + L"\\";
  EXPECT_EQ(
      screen.progress,
      (std::vector<test::ProgressLine>{
          {L"a", root, 0}, {L"a", root, 5}, {L"b", root + L"d\\", 5}, {L"b", root + L"d\\", 8}}));
}

TEST_F(ExtractActionTest, EmptyCatalogueStillSucceeds) {
  Use(TestPackage());
  Extract();
  EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{12, 33}));
  EXPECT_EQ(launches, 1);
  EXPECT_NE(std::find(screen.log.begin(), screen.log.end(), "open progress"), screen.log.end());
  EXPECT_FALSE(screen.progressOpen);
}

TEST_F(ExtractActionTest, CatalogueFoldersAsRecordsDescribeThem) {
  TestPackage package;
  package.File("root1", "r")
      .Folder("")  // the root itself
      .File("root2", "s")
      .Folder("kept")
      .RawCatalogue("\x02")  // a tag that is no record: one byte skipped
      .File("k1", "k")
      .Folder("kept\\")  // the same folder again, with its backslash
      .File("k2", "kk");
  Use(package);
  Extract();
  EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{12, 33}));
  EXPECT_EQ(test::ReadFileBytes(Dest(L"root1")), "r");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"root2")), "s");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"kept\\k1")), "k");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"kept\\k2")), "kk");
  EXPECT_EQ(state.catalogue.Folders, (std::vector<std::string>{"", "", "kept\\", "kept\\"}));
}

TEST_F(ExtractActionTest, FolderThatCannotBeMadeEndsTheRunBeforeAnyBody) {
  const struct {
    const char* name;
    std::function<void(const std::wstring& dest)> prepare;
    const char* folderRecord;
    std::wstring named;  // relative to the destination
  } cases[] = {
      {"a hidden folder in the way",
       [](const std::wstring& d) {
         test::MakeFolder(d + L"\\h");
         SetFileAttributesW((d + L"\\h").c_str(), FILE_ATTRIBUTE_HIDDEN);
       },
       "h\\", L"h"},
      {"a nested folder without its parent", [](const std::wstring&) {}, "p\\q", L"p\\q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder world;
    const std::wstring dest = world / L"dest";
    test::MakeFolder(dest);
    c.prepare(dest);
    TestPackage package;
    package.File("first", "1").Folder(c.folderRecord).File("second", "2");
    ScriptedScreen screen;
    screen.destinationText = dest;
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, [&] { ++launches; });
    EXPECT_EQ(screen.messages,
              (std::vector<ShownMessage>{{5, dest}, {13, dest + L"\\" + c.named}}));
    EXPECT_FALSE(test::Exists(dest + L"\\first"));
    EXPECT_EQ(std::find(screen.log.begin(), screen.log.end(), "open progress"), screen.log.end());
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(state.catalogue.Folders.size(), state.catalogue.Files.size() + 1);
  }
}

TEST_F(ExtractActionTest, FileInTheWayOfAFolderFailsItsFilesOnly) {
  test::MakeFolder(Destination());
  test::WriteFileBytes(Dest(L"f"), "a file named like the folder");
  TestPackage package;
  package.Folder("f").File("x", "1").File("y", "2").Folder("g").File("z", "3");
  Use(package);
  Extract();
  EXPECT_EQ(
      screen.messages,
      (std::vector<ShownMessage>{
          {5, Destination()}, {15, Dest(L"f\\x")}, {15, Dest(L"f\\y")}, {33, L"Pacote de Teste"}}));
  EXPECT_EQ(test::ReadFileBytes(Dest(L"g\\z")), "3");
  EXPECT_EQ(launches, 1);
}

TEST_F(ExtractActionTest, PathsThatWouldLeaveTheDestinationAreRefused) {
  // Folder records: the run ends with message 13 naming the folder; nothing is made.
  for (const char* folder : {"..\\fora", "..", "a\\..\\..\\fora", "\\fora", "C:\\fora", "c:fora",
                             "/fora", "a/../../fora"}) {
    SCOPED_TRACE(folder);
    TestFolder world;
    const std::wstring dest = world / L"dest";
    TestPackage package;
    package.Folder("ok").Folder(folder).File("evil.txt", "evil");
    ScriptedScreen screen;
    screen.destinationText = dest;
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, [&] { ++launches; });
    const std::wstring named = dest + L"\\" + win::AnsiToWide(folder);
    EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, dest}, {13, named}}));
    EXPECT_FALSE(test::Exists(world / L"fora"));
    EXPECT_FALSE(test::Exists(L"C:\\fora"));
    EXPECT_EQ(launches, 0);
  }
}

TEST_F(ExtractActionTest, FileNamesThatWouldLeaveTheirFolderAreRefused) {
  TestPackage package;
  package.File("..\\fora.txt", "evil")
      .File("sub\\x.txt", "evil")
      .File("C:fora.txt", "evil")
      .File("..", "evil")
      .File("", "evil")
      .Folder("d")
      .File("..\\..\\fora.txt", "evil")
      .File("bom.txt", "good");
  Use(package);
  Extract();
  const std::wstring root = Destination() + L"\\";
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, Destination()},
                                                        {15, root + L"..\\fora.txt"},
                                                        {15, root + L"sub\\x.txt"},
                                                        {15, root + L"C:fora.txt"},
                                                        {15, root + L".."},
                                                        {15, root},
                                                        {15, root + L"d\\..\\..\\fora.txt"},
                                                        {33, L"Pacote de Teste"}}));
  EXPECT_EQ(test::ReadFileBytes(Dest(L"d\\bom.txt")), "good");  // its own bytes
  EXPECT_EQ(Outside(), std::vector<std::wstring>{});
  EXPECT_FALSE(test::Exists(Dest(L"sub")));
}

TEST_F(ExtractActionTest, CancelInALargeFileRemovesWhatWasExtracted) {
  const std::string big = test::NoiseBytes(600000, 12);
  for (bool bigIsLast : {false, true}) {
    SCOPED_TRACE(bigIsLast);
    TestFolder world;
    const std::wstring dest = world / L"new\\dest";
    TestPackage package;
    package.File("first", "1").Folder("d").File("big", big);
    if (!bigIsLast) package.File("after", "2");
    ScriptedScreen screen;
    screen.destinationText = dest;
    screen.cancelAtTick = 4;
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, [&] { ++launches; });

    EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{12});
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(state.StopRequested);
    EXPECT_EQ(state.CreatedLevels, 2);
    // Files, catalogue folder and both created levels are gone; the world folder stays.
    EXPECT_FALSE(test::Exists(world / L"new"));
    EXPECT_TRUE(test::Exists(world / L"p.exe"));
    EXPECT_TRUE(screen.summaries.empty());
    EXPECT_EQ(screen.cursors, (std::vector<CursorKind>{CursorKind::AppStarting, CursorKind::Default,
                                                       CursorKind::Wait, CursorKind::Default,
                                                       CursorKind::Default}));
    // The removal ran while the progress window was still shown.
    EXPECT_EQ(screen.log.back(), "cursor default");
    EXPECT_EQ(screen.log[screen.log.size() - 2], "close progress");
  }
}

TEST_F(ExtractActionTest, CancelAtThePromptStopsBeforeReadingFurther) {
  test::MakeFolder(Destination());
  test::WriteFileBytes(Dest(L"b"), "existing");  // its time differs: the removal keeps it
  TestPackage package;
  package.File("a", "new a").File("b", "new b").File("c", "new c");
  Use(package);
  screen.overwriteChoices = {kChoiceCancel};
  Extract();
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{5});
  EXPECT_EQ(test::ReadFileBytes(Dest(L"b")), "existing");
  EXPECT_FALSE(test::Exists(Dest(L"a")));  // removed again
  EXPECT_FALSE(test::Exists(Dest(L"c")));  // never written
  EXPECT_EQ(launches, 0);
  ASSERT_EQ(screen.prompts.size(), 1u);
  EXPECT_EQ(screen.prompts[0].progressFileLine, L"b");  // the window already named it
  EXPECT_EQ(screen.progress.back().doneBytes, 10);      // its size counted all the same
}

TEST_F(ExtractActionTest, NextActionStartsAfreshAfterAStop) {
  TestPackage package;
  package.File("a", test::NoiseBytes(300000, 13)).File("b", "b");
  Use(package);
  screen.cancelAtTick = 2;
  Extract();
  EXPECT_EQ(launches, 0);
  ASSERT_TRUE(state.StopRequested);

  screen.cancelAtTick = 0;
  screen.messages.clear();
  Extract();
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(state.StopRequested);
  EXPECT_EQ(test::ReadFileBytes(Dest(L"b")), "b");
}

TEST_F(ExtractActionTest, DeclinedChecksLeaveThePreviousRunsValues) {
  Use(TestPackage());
  state.DestinationRoot = L"C:\\anterior";
  state.CreatedLevels = 3;
  screen.destinationText = L"relativo";
  screen.treeSelection = L"c:\\";
  screen.answers[1] = {IDNO};
  Extract();
  EXPECT_EQ(state.DestinationRoot, L"C:\\anterior");
  EXPECT_EQ(state.CreatedLevels, 3);
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{1});
  EXPECT_EQ(screen.cursors,
            (std::vector<CursorKind>{CursorKind::AppStarting, CursorKind::Default}));
}

TEST_F(ExtractActionTest, BrokenPackagesEndInMessage14) {
  TestPackage cutCatalogue;
  cutCatalogue.File("a", "1");
  cutCatalogue.dataStart = 1 << 20;  // the catalogue would run on past the end of the file
  TestPackage fine;
  fine.File("a", "1");
  const struct {
    const char* name;
    std::function<void()> setUp;
  } cases[] = {
      {"catalogue cut off by the end of the file", [&] { Use(cutCatalogue); }},
      {"package file gone",
       [&] {
         Use(fine);
         DeleteFileW(header.ExePath.c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen = ScriptedScreen();
    RemoveDirectoryW(Destination().c_str());
    c.setUp();
    Extract();
    EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, Destination()}, {14, L""}}));
    EXPECT_EQ(screen.log.back(), "cursor default");
    EXPECT_FALSE(screen.progressOpen);
  }
  EXPECT_EQ(launches, 0);
}

TEST_F(ExtractActionTest, ASecondPressDuringTheActionDoesNothing) {
  TestPackage package;
  package.File("a", "1").File("b", "2");
  Use(package);
  int nested = 0;
  screen.onPump = [&] {
    ++nested;
    Extract();
  };
  Extract();
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{12, 33}));
  EXPECT_EQ(launches, 1);
}

TEST_F(ExtractActionTest, ErrorInTheLaunchStepIsCaughtAsMessage14) {
  Use(TestPackage());
  ExtractAction(screen, header, state, [] { throw std::runtime_error("no process"); });
  EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{12, 33, 14}));
  EXPECT_EQ(screen.log.back(), "cursor default");
}

TEST(PackageReading, HeaderIsReadFromThePathGivenOrReportedAsMessage6) {
  TestFolder base;
  TestPackage package;
  package.header.Title = "T\xEDtulo";
  package.File("a", "1");
  const std::string bytes = package.Bytes();
  test::WriteFileBytes(base / L"good.exe", bytes);
  test::WriteFileBytes(base / L"cut.exe", bytes.substr(0, 40) + bytes.substr(bytes.size() - 4));
  test::WriteFileBytes(base / L"tiny.exe", "ab");

  ScriptedScreen screen;
  PackageHeader header;
  header.ExePath = base / L"good.exe";
  EXPECT_TRUE(ReadPackageHeader(screen, header));
  EXPECT_EQ(header.Title, "T\xEDtulo");
  EXPECT_EQ(header.LaunchName, "setup.exe");
  EXPECT_TRUE(screen.messages.empty());

  for (const wchar_t* name : {L"missing.exe", L"cut.exe", L"tiny.exe"}) {
    ScriptedScreen failing;
    PackageHeader h;
    h.ExePath = base / name;
    EXPECT_FALSE(ReadPackageHeader(failing, h));
    EXPECT_EQ(failing.messages, (std::vector<ShownMessage>{{6, base / name}}));
  }
}

}  // namespace
}  // namespace quillspan
