#include "extract/extract_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "extract/overwrite_policy.h"
#include "extract/package_reading.h"
#include "extract/removal.h"
#include "extract/run_state.h"
#include "folder_link.h"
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
  EXPECT_EQ(state.CreatedLevels, std::vector<std::wstring>{Destination()});
  EXPECT_EQ(state.catalogue.Folders, (std::vector<std::string>{"", "sub", "sub\\inner\\"}));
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

TEST_F(ExtractActionTest, TheProgressCaptionSpeaksTheRunsLanguage) {
  TestPackage package;
  package.File("a.txt", "a", 0x586568E4);
  Use(package);
  state.language = win::Language::English;
  Extract();
  EXPECT_EQ(screen.progressCaption, L"Extraction progress");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"a.txt")), "a");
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
  EXPECT_EQ(state.catalogue.Folders, (std::vector<std::string>{"", "", "kept", "kept\\"}));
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
      {"a device name after two good folders", [](const std::wstring&) {}, "b\\LPT1", L"b\\LPT1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder world;
    const std::wstring dest = world / L"dest";
    test::MakeFolder(dest);
    c.prepare(dest);
    const std::vector<std::wstring> before = test::FolderNames(dest);
    TestPackage package;
    package.File("first", "1").Folder("a").Folder("b").Folder(c.folderRecord).File("second", "2");
    ScriptedScreen screen;
    screen.destinationText = dest;
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, [&] { ++launches; });
    EXPECT_EQ(screen.messages,
              (std::vector<ShownMessage>{{5, dest}, {13, dest + L"\\" + c.named}}));
    // The folders made before are taken back.
    EXPECT_EQ(test::FolderNames(dest), before);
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
  // The run goes on after each, but ends without success.
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{
                {5, Destination()}, {15, Dest(L"f\\x")}, {15, Dest(L"f\\y")}, {14, L""}}));
  EXPECT_EQ(test::ReadFileBytes(Dest(L"g\\z")), "3");
  EXPECT_EQ(launches, 0);
}

// A file another program holds cannot be replaced: message 15, and the run goes on with
// the next file; the folder is then incomplete, so the run ends with message 14 instead of
// the success message and nothing is started, while what was written stays.
TEST_F(ExtractActionTest, AFailedFileMeansNoSuccessAndNoLaunch) {
  test::MakeFolder(Destination());
  test::WriteFileBytes(Dest(L"held.txt"), "the user's, held open");
  win::UniqueFile holder(CreateFileW(Dest(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  TestPackage package;
  package.File("a", "new a").File("held.txt", "new held").Folder("d").File("c", "new c");
  Use(package);
  Extract();
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{5, Destination()}, {15, Dest(L"held.txt")}, {14, L""}}));
  EXPECT_EQ(launches, 0);
  EXPECT_EQ(screen.rebuilt, std::vector<std::wstring>{Destination()});
  EXPECT_TRUE(screen.summaries.empty());
  holder.reset();
  EXPECT_EQ(test::ReadFileBytes(Dest(L"held.txt")), "the user's, held open");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"a")), "new a");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"d\\c")), "new c");
  EXPECT_EQ(test::FolderNames(Destination()), (std::vector<std::wstring>{L"a", L"d", L"held.txt"}));
}

// A payload that breaks off, or is corrupt, is told once, by the file it hit, then with
// message 14; a check value that does not match blames no file and gets message 14 alone.
// Either way no later file is touched, nothing is started, and what the run wrote is
// removed again, while what the user had stays.
TEST_F(ExtractActionTest, ADamagedPayloadIsToldOnceAndUndone) {
  std::string text;
  for (int line = 0; text.size() < 200000; ++line) {
    text += "linha " + std::to_string(line * 7919 % 100003) + " do arquivo\r\n";
  }
  const std::string bodies = "first" + text + "last";
  const std::size_t payloadSize = Compress(bodies).size();
  const struct {
    const char* name;
    std::function<void(TestPackage&)> damage;
    bool blamesAFile;
  } cases[] = {
      {"cut off", [&](TestPackage& p) { p.payloadCutTo = payloadSize / 2; }, true},
      {"corrupt",
       [](TestPackage& p) {
         p.level = 0;
         p.breakSecondBlock = true;
       },
       true},
      {"wrong check value", [&](TestPackage& p) { p.corruptAt = payloadSize - 2; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder world;
    const std::wstring dest = world / L"dest";
    test::MakeFolder(dest);
    test::WriteFileBytes(dest + L"\\last", "the user's own");  // asked about, if reached
    TestPackage package;
    package.File("first", "first")
        .Folder("sub")
        .File("big.txt", text)
        .Folder("")
        .File("last", "last");
    c.damage(package);
    ScriptedScreen screen;
    screen.destinationText = dest;
    screen.overwriteChoices = {kChoiceNo};
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, [&] { ++launches; });
    std::vector<ShownMessage> expected{{5, dest}};
    if (c.blamesAFile) expected.push_back({15, dest + L"\\sub\\big.txt"});
    expected.push_back({14, L""});
    EXPECT_EQ(screen.messages, expected);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(screen.prompts.size(), c.blamesAFile ? 0u : 1u);
    EXPECT_TRUE(screen.summaries.empty());
    EXPECT_FALSE(screen.progressOpen);
    EXPECT_EQ(test::FolderNames(dest), std::vector<std::wstring>{L"last"});
    EXPECT_EQ(test::ReadFileBytes(dest + L"\\last"), "the user's own");
  }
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
                                                        {14, L""}}));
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
    EXPECT_EQ(state.CreatedLevels.size(), 2u);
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

// In a folder the run made, a name given twice (or a file put there meanwhile) is still
// found in the way and asked about.
TEST_F(ExtractActionTest, AFileInTheWayOfAFolderTheRunMadeIsAskedAbout) {
  TestPackage package;
  package.Folder("novo").File("x", "first").File("x", "second").File("y", "y");
  Use(package);
  screen.overwriteChoices = {kChoiceNo};
  Extract();
  ASSERT_EQ(screen.prompts.size(), 1u);
  EXPECT_EQ(test::ReadFileBytes(Dest(L"novo\\x")), "first");
  EXPECT_EQ(test::ReadFileBytes(Dest(L"novo\\y")), "y");
  EXPECT_EQ(launches, 1);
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

// Extracting over an earlier copy of the same package, the user keeps every existing file
// ("Não até o fim") and then cancels: the stop path removes only what the run wrote. The
// kept copies, and the ones the run never reached, carry the packaged names and times but
// are the user's, and stay.
TEST_F(ExtractActionTest, AStopRemovesOnlyWhatTheRunWrote) {
  test::MakeFolder(Destination());
  test::MakeFolder(Dest(L"sub"));
  for (const wchar_t* earlier : {L"a", L"b", L"sub\\late"}) {
    test::WriteFileBytes(Dest(earlier), "earlier copy");
    win::UniqueFile file(
        CreateFileW(Dest(earlier).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(win::SetLastWriteFromDosTime(file.get(), kAge));
  }
  TestPackage package;
  package.File("a", "new a")
      .File("b", "new b")
      .Folder("sub")
      .File("fresh", "fresh")
      .File("big", test::NoiseBytes(600000, 18))
      .File("late", "new late");
  Use(package);
  screen.overwriteChoices = {kChoiceNoForRest};
  screen.cancelAtTick = 4;  // inside big
  Extract();
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{5});
  EXPECT_EQ(screen.prompts.size(), 1u);
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(screen.summaries.empty());
  EXPECT_EQ(test::FolderNames(Destination()), (std::vector<std::wstring>{L"a", L"b", L"sub"}));
  EXPECT_EQ(test::FolderNames(Dest(L"sub")), std::vector<std::wstring>{L"late"});
  for (const wchar_t* earlier : {L"a", L"b", L"sub\\late"}) {
    EXPECT_EQ(test::ReadFileBytes(Dest(earlier)), "earlier copy");
  }
}

// The user agreed to replace a file and cancelled while its new body was on its way: the
// old file is as it was, and nothing of the new one is left beside it.
TEST_F(ExtractActionTest, ACancelWhileReplacingKeepsTheOldFile) {
  test::MakeFolder(Destination());
  test::WriteFileBytes(Dest(L"big"), "the user's old big");
  TestPackage package;
  package.File("a", "new a").File("big", test::NoiseBytes(600000, 19));
  Use(package);
  screen.overwriteChoices = {kChoiceYes};
  screen.cancelAtTick = 4;
  Extract();
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{5});
  EXPECT_EQ(launches, 0);
  EXPECT_EQ(test::FolderNames(Destination()), std::vector<std::wstring>{L"big"});
  EXPECT_EQ(test::ReadFileBytes(Dest(L"big")), "the user's old big");
}

// A file the user agreed to replace, whose new body was written whole, is put back when the
// run is undone later: its bytes, its time and its attributes, and nothing of ours is left.
// A run that ends well keeps the new file and leaves nothing of the old one.
TEST_F(ExtractActionTest, AnUndoPutsBackWhatTheRunReplaced) {
  const std::string big = test::NoiseBytes(600000, 20);
  const std::size_t payloadSize = Compress("new settings" + big).size();
  const struct {
    const char* name;
    int cancelAtTick;  // 0: no cancel
    std::optional<std::size_t> corruptAt;
    std::vector<int> messages;
    bool replaced;  // the run ended well and its file stays
  } cases[] = {
      {"cancel during the next file", 4, std::nullopt, {5}, false},
      {"wrong check value", 0, payloadSize - 2, {5, 14}, false},
      {"the run ends well", 0, std::nullopt, {5, 33}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder world;
    const std::wstring dest = world / L"dest";
    test::MakeFolder(dest);
    const std::wstring config = dest + L"\\config.ini";
    test::WriteFileBytes(config, "the user's settings");
    {
      win::UniqueFile file(
          CreateFileW(config.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(win::SetLastWriteFromDosTime(file.get(), 0x279FBF7D));
    }
    ASSERT_TRUE(SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = test::Attributes(config);
    TestPackage package;
    package.File("config.ini", "new settings").File("big", big);
    package.corruptAt = c.corruptAt;
    ScriptedScreen screen;
    screen.destinationText = dest;
    screen.overwriteChoices = {kChoiceYes};
    screen.cancelAtTick = c.cancelAtTick;
    RunState state;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, {});

    EXPECT_EQ(screen.MessageNumbers(), c.messages);
    EXPECT_TRUE(screen.summaries.empty());
    EXPECT_TRUE(state.writes.KeptFiles().empty());
    if (c.replaced) {
      EXPECT_EQ(test::FolderNames(dest), (std::vector<std::wstring>{L"big", L"config.ini"}));
      EXPECT_EQ(test::ReadFileBytes(config), "new settings");
    } else {
      EXPECT_EQ(test::FolderNames(dest), std::vector<std::wstring>{L"config.ini"});
      EXPECT_EQ(test::ReadFileBytes(config), "the user's settings");
      EXPECT_EQ(win::LastWriteDosTime(config), 0x279FBF7D);
      EXPECT_EQ(test::Attributes(config), attributes);
    }
    SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A kept file that cannot go back, because the run's file in its place cannot be deleted,
// is named in the summary where it waits, whole, under a heading of its own with the name to
// give it back; only the run's file is listed as one that could not be deleted.
TEST_F(ExtractActionTest, AKeptFileThatCannotGoBackIsNamedInTheSummary) {
  test::MakeFolder(Destination());
  test::WriteFileBytes(Dest(L"config.ini"), "the user's settings");
  TestPackage package;
  package.File("config.ini", "new settings").File("big", test::NoiseBytes(600000, 21));
  Use(package);
  screen.overwriteChoices = {kChoiceYes};
  screen.cancelAtTick = 4;
  // Another program opens the new file as soon as it is there, and holds it.
  win::UniqueFile holder;
  screen.onPump = [&] {
    if (!holder && test::ReadFileBytes(Dest(L"config.ini")) == "new settings") {
      holder.reset(CreateFileW(Dest(L"config.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    }
  };
  Extract();
  ASSERT_TRUE(holder);
  ASSERT_EQ(screen.summaries.size(), 1u);
  const std::vector<std::wstring>& lines = screen.summaries[0];
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], L"Arquivos seus que n\u00e3o puderam ser restaurados:");
  EXPECT_EQ(lines[1], L"    " + Dest(L"config.ini.quillspan-original"));
  EXPECT_EQ(test::ReadFileBytes(Dest(L"config.ini.quillspan-original")), "the user's settings");
  EXPECT_EQ(lines[2], L"        renomeie-o para config.ini");
  EXPECT_EQ(lines[3], L"Arquivos que n\u00e3o puderam ser apagados:");
  EXPECT_EQ(lines[4], L"    " + Dest(L"config.ini"));
}

// A name given twice is the run's own file the second time: replacing it keeps nothing
// aside, and an undo leaves neither copy, whatever their times, while a file the user had
// there comes back as it was.
TEST_F(ExtractActionTest, AFileTheRunWroteTwiceIsUndoneAsTheRunsOwn) {
  const std::size_t payloadSize = Compress("umdoisz").size();
  const struct {
    const char* name;
    std::int32_t secondAge;
    bool userHadIt;  // d\a.txt was there before the run
  } cases[] = {
      {"in a folder the run made", kAge, false},
      {"with another time", 0x279FBF7D, false},
      {"over the user's file", kAge, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder world;
    const std::wstring dest = world / L"destino";
    test::MakeFolder(dest);
    if (c.userHadIt) {
      test::MakeFolder(dest + L"\\d");
      test::WriteFileBytes(dest + L"\\d\\a.txt", "the user's a");
    }
    TestPackage package;
    package.Folder("d").File("a.txt", "um").File("a.txt", "dois", c.secondAge).File("z.txt", "z");
    package.corruptAt = payloadSize - 2;
    ScriptedScreen screen;
    screen.destinationText = dest;
    screen.overwriteChoices = {kChoiceYes, kChoiceYes};
    RunState state;
    ExtractAction(screen, package.WriteTo(world / L"p.exe"), state, {});

    EXPECT_EQ(screen.prompts.size(), c.userHadIt ? 2u : 1u);
    EXPECT_EQ(screen.MessageNumbers(), (std::vector<int>{5, 14}));
    EXPECT_TRUE(screen.summaries.empty());
    if (c.userHadIt) {
      EXPECT_EQ(test::FolderNames(dest + L"\\d"), std::vector<std::wstring>{L"a.txt"});
      EXPECT_EQ(test::ReadFileBytes(dest + L"\\d\\a.txt"), "the user's a");
    } else {
      EXPECT_TRUE(test::FolderNames(dest).empty());
    }
  }
}

// The destination's levels are made and undone by the path the system reads: a typed
// ".." makes no level of its own, and the user's folder it passes through stays.
TEST_F(ExtractActionTest, ADestinationTypedWithDotDotUndoesOnlyItsOwnLevels) {
  test::MakeFolder(base / L"vazia");
  const std::wstring typed = base / L"novo1\\..\\vazia\\novo2";
  TestPackage package;
  package.File("a", "a").File("big", test::NoiseBytes(600000, 22));
  Use(package);
  screen.destinationText = typed;
  screen.cancelAtTick = 4;
  Extract();
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, typed}}));
  EXPECT_EQ(state.DestinationRoot, base / L"vazia\\novo2");
  EXPECT_EQ(state.CreatedLevels, std::vector<std::wstring>{base / L"vazia\\novo2"});
  EXPECT_TRUE(test::Exists(base / L"vazia"));
  EXPECT_FALSE(test::Exists(base / L"vazia\\novo2"));
  EXPECT_FALSE(test::Exists(base / L"novo1"));
  EXPECT_TRUE(screen.summaries.empty());
}

// A catalogue folder that is a link is not written through, whether it was one before the
// run (message 13, before any body) or became one while the run went on (message 15 for
// each of its files, and no success). Nothing arrives where the link points.
// Windows drops the spaces and dots that end a level of a path: the levels are made,
// counted, written into and removed by the names it gives them.
TEST_F(ExtractActionTest, ATypedDestinationIsReadAsWindowsReadsIt) {
  test::MakeFolder(base / L"a");
  const struct {
    const wchar_t* typed;
    std::vector<std::wstring> levels;  // made, outermost first; the last is the root
  } cases[] = {
      {L"n7.\\n8 ", {L"n7", L"n7\\n8"}},
      {L"m7 . \\m8. .", {L"m7", L"m7\\m8"}},
      {L"a.\\b ", {L"a\\b"}},
  };
  TestPackage package;
  package.File("a.txt", "a");
  Use(package);
  for (const auto& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.typed));
    screen = ScriptedScreen();
    screen.destinationText = base / c.typed;
    Extract();
    std::vector<std::wstring> levels;
    for (const std::wstring& level : c.levels) levels.push_back(base / level);
    EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, base / c.typed},
                                                           {33, L"Pacote de Teste"}}));
    EXPECT_EQ(state.DestinationRoot, levels.back());
    EXPECT_EQ(state.CreatedLevels, levels);
    EXPECT_EQ(test::FolderNames(levels.back()), std::vector<std::wstring>{L"a.txt"});
    EXPECT_EQ(test::ReadFileBytes(levels.back() + L"\\a.txt"), "a");
    EXPECT_TRUE(UndoExtraction(screen, state).empty());
    EXPECT_FALSE(test::Exists(levels.front()));
  }
  EXPECT_EQ(test::FolderNames(base.Path()), (std::vector<std::wstring>{L"a", L"pacote.exe"}));
}

TEST_F(ExtractActionTest, LinksInTheDestinationAreNotFollowed) {
  test::MakeFolder(base / L"elsewhere");
  test::MakeFolder(Destination());
  {
    test::FolderLink link(Dest(L"linked"), base / L"elsewhere");
    if (!link.Made()) GTEST_SKIP() << "no folder link can be made here";
    TestPackage package;
    package.File("a", "a").Folder("linked").File("x", "x");
    Use(package);
    Extract();
    EXPECT_EQ(screen.messages,
              (std::vector<ShownMessage>{{5, Destination()}, {13, Dest(L"linked")}}));
    EXPECT_FALSE(test::Exists(Dest(L"a")));
  }
  screen = ScriptedScreen();
  TestPackage package;
  package.Folder("made").File("x", "x").File("y", "y");
  Use(package);
  std::optional<test::FolderLink> link;
  screen.onPump = [&] {
    // Before the first file: the folder the run made is swapped for a link.
    if (link) return;
    RemoveDirectoryW(Dest(L"made").c_str());
    link.emplace(Dest(L"made"), base / L"elsewhere");
  };
  Extract();
  ASSERT_TRUE(link && link->Made());
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{
                {5, Destination()}, {15, Dest(L"made\\x")}, {15, Dest(L"made\\y")}, {14, L""}}));
  EXPECT_EQ(launches, 0);
  EXPECT_EQ(test::FolderNames(base / L"elsewhere"), std::vector<std::wstring>{});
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
  state.CreatedLevels = {L"C:\\anterior"};
  screen.destinationText = L"relativo";
  screen.treeSelection = L"c:\\";
  screen.answers[1] = {IDNO};
  Extract();
  EXPECT_EQ(state.DestinationRoot, L"C:\\anterior");
  EXPECT_EQ(state.CreatedLevels, std::vector<std::wstring>{L"C:\\anterior"});
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{1});
  EXPECT_EQ(screen.cursors,
            (std::vector<CursorKind>{CursorKind::AppStarting, CursorKind::Default}));
}

TEST_F(ExtractActionTest, BrokenPackagesEndInMessage14) {
  TestPackage cutCatalogue;
  cutCatalogue.File("a", "1").File("b", "2");
  TestPackage fine;
  fine.File("a", "1");
  const struct {
    const char* name;
    std::function<void()> setUp;
  } cases[] = {
      {"catalogue cut off by the end of the file",
       [&] {
         // Whole when its header was read at start-up, cut inside the catalogue since.
         Use(cutCatalogue);
         test::WriteFileBytes(header.ExePath,
                              cutCatalogue.Bytes().substr(0, header.CatalogueStart + 5));
       }},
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
