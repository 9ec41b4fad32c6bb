#include "extract/destination.h"

#include <gtest/gtest.h>

#include "extract/run_state.h"
#include "package/path_text.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "win/text.h"

namespace quillspan {
namespace {

using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;

std::string U8(const std::wstring& text) { return win::WideToUtf8(text); }

// Keeps the first two characters of the current directory, so C:\build gives C:. The tests must
// therefore be started from a folder on a lettered drive.
std::wstring CurrentDrive() {
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  return std::wstring(current, 2);
}

// A drive is either one letter with a colon or the \\server\share pair, returned without a
// trailing backslash and in the case given. In ab:c the colon is not the second character, so
// there is no drive part.
TEST(Destination, DrivePartOfPaths) {
  const struct {
    const wchar_t *path, *drive;
  } cases[] = {{L"C:\\Temp", L"C:"},
               {L"d:", L"d:"},
               {L"\\\\server\\share\\dir", L"\\\\server\\share"},
               {L"\\\\server\\share", L"\\\\server\\share"},
               {L"\\\\server", L"\\\\server"},
               {L"\\Temp", L""},
               {L"Temp", L""},
               {L"", L""},
               {L"ab:c", L""}};
  for (const auto& c : cases) EXPECT_EQ(DrivePart(c.path), c.drive) << U8(c.path);
}

TEST(Destination, ResolutionOfTheBoxText) {
  const std::wstring current = CurrentDrive();
  const struct {
    const wchar_t* text;
    const wchar_t* tree;
    std::wstring resolved;
    bool asked;  // message 1 asked and the box rewritten
  } cases[] = {
      {L"Temp", L"d:\\Data\\", L"d:\\Temp", true},
      {L"\\Temp", L"d:\\Data\\", L"d:\\Temp", true},
      {L"Temp\\", L"d:\\", L"d:\\Temp", true},
      {L"C:\\Temp\\", L"d:\\Data\\", L"C:\\Temp", false},
      {L"C:\\Temp\\\\", L"d:\\", L"C:\\Temp\\", false},  // one backslash only
      {L"ab:c\\", L"d:\\", L"ab:c", false},              // a colon anywhere: as it stands
      {L"", L"d:\\Data\\", L"d:", true},
      {L"\\", L"d:\\Data\\", L"d:", true},
      {L"Temp", L"", current + L"\\Temp", true},  // no selection: current drive
      {L"Temp", L"\\\\server\\share\\dir\\", L"\\\\server\\share\\Temp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text) + " | " + U8(c.tree));
    ScriptedScreen screen;
    screen.destinationText = c.text;
    screen.treeSelection = c.tree;
    EXPECT_EQ(ResolveDestination(screen), c.resolved);
    EXPECT_EQ(screen.destinationText, c.asked ? c.resolved : std::wstring(c.text));
    const std::vector<ShownMessage> asked = {{1, L""}};
    EXPECT_EQ(screen.messages, c.asked ? asked : std::vector<ShownMessage>());
  }
}

TEST(Destination, NoToTheConfirmationEndsTheAction) {
  ScriptedScreen screen;
  screen.destinationText = L"Temp";
  screen.treeSelection = L"d:\\";
  screen.answers[1] = {IDNO};
  EXPECT_FALSE(ResolveDestination(screen).has_value());
  EXPECT_EQ(screen.destinationText, L"d:\\Temp");  // the completed path was shown first
}

TEST(Destination, FreeSpaceWarningAtOneByteShort) {
  const std::int64_t fiveGiB = std::int64_t(5) << 30;
  const struct {
    std::optional<std::int64_t> free;
    std::int64_t required;
    bool warned;
  } cases[] = {
      {39363421, 39363421, false},   // equal is enough
      {39363420, 39363421, true},    // one byte short
      {fiveGiB, 0x7FFFFFFF, false},  // beyond 32 bits: no wrap-around
      {fiveGiB + 39363420, 39363421, false},
      {std::int64_t(1) << 32, 1, false},  // exactly 4 GiB: its low 32 bits are 0
      // A package of version 3 needs more than 32 bits itself.
      {std::int64_t(3) << 30, fiveGiB, true},
      {fiveGiB, fiveGiB, false},
      {fiveGiB - 1, fiveGiB, true},
      {std::int64_t(1) << 32, (std::int64_t(1) << 32) + 1, true},
      {std::nullopt, 39363421, true},     // unknown
      {std::nullopt, 0, true},
      {0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free.value_or(-1));
    ScriptedScreen screen;
    std::wstring askedFor;
    const bool goOn =
        CheckFreeSpace(screen, L"d:\\Temp", c.required, [&](const std::wstring& folder) {
          askedFor = folder;
          return c.free;
        });
    EXPECT_TRUE(goOn);                 // the script says Yes
    EXPECT_EQ(askedFor, L"d:\\Temp");  // the destination itself, not its drive
    EXPECT_EQ(screen.messages.size(), c.warned ? 1u : 0u);
  }
}

TEST(Destination, FreeSpaceWarningNamesKilobytesAndNoEndsTheAction) {
  ScriptedScreen screen;
  screen.answers[2] = {IDNO};
  EXPECT_FALSE(CheckFreeSpace(screen, L"C:\\x", 39363421,
                              [](const std::wstring&) { return std::int64_t(100); }));
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{2, L"38.441"}}));
}

TEST(Destination, FreeSpaceOfRealFolders) {
  ScriptedScreen screen;
  EXPECT_TRUE(CheckFreeSpace(screen, L"c:\\Temp", 0));
  EXPECT_TRUE(screen.messages.empty());
  // A share that cannot be reached: its space is unknown.
  EXPECT_TRUE(CheckFreeSpace(screen, L"\\\\server\\share\\dir", 0));
  EXPECT_EQ(screen.MessageNumbers(), std::vector<int>{2});
}

// The small drive S: is a 64 KiB tmpfs, linked into the prefix from a mount point that Wine
// also shows as a folder of Z:, the drive of the Unix root. That folder has the small
// drive's space, not Z:'s.
TEST(Destination, FreeSpaceIsThatOfTheFolderNotOfItsDrive) {
  if (!test::Exists(L"S:\\small-drive")) GTEST_SKIP() << "no small drive S: (needs root to mount)";
  wchar_t prefix[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  std::wstring mountPoint = L"Z:" + std::wstring(prefix, n) + L".small-drive";
  for (wchar_t& c : mountPoint) c = c == L'/' ? L'\\' : c;
  ASSERT_TRUE(test::Exists(mountPoint + L"\\small-drive"));

  const auto root = win::FolderFreeBytes(L"Z:\\");
  ASSERT_TRUE(root.has_value());
  EXPECT_GT(*root, 64 * 1024);
  // The folder itself, a destination still to be made under it, and its drive letter.
  for (const std::wstring& folder :
       {mountPoint, mountPoint + L"\\novo\\mais fundo", std::wstring(L"S:\\novo")}) {
    const auto free = win::FolderFreeBytes(folder);
    ASSERT_TRUE(free.has_value()) << U8(folder);
    EXPECT_LE(*free, 64 * 1024) << U8(folder);
  }
  ScriptedScreen screen;
  EXPECT_TRUE(CheckFreeSpace(screen, mountPoint + L"\\novo", 1 << 20));
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{2, L"1.024"}}));
}

struct Prepared {
  bool goOn;
  std::vector<ShownMessage> messages;
  std::int32_t createdLevels;
};

Prepared Prepare(const std::wstring& root, std::deque<int> answers12 = {},
                 std::deque<int> answers5 = {}) {
  ScriptedScreen screen;
  screen.answers[12] = std::move(answers12);
  screen.answers[5] = std::move(answers5);
  RunState state;
  state.DestinationRoot = root;
  const bool goOn = PrepareDestination(screen, state);
  return {goOn, screen.messages, static_cast<std::int32_t>(state.CreatedLevels.size())};
}

TEST(Destination, ExistingDestinations) {
  TestFolder base;
  test::MakeFolder(base / L"plain");
  test::MakeFolder(base / L"hidden");
  // A hidden folder must lead to message 5 like a plain one; a lookup that passed over it would
  // offer to create it with message 12.
  SetFileAttributesW((base / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  test::WriteFileBytes(base / L"file", "x");

  const struct {
    const wchar_t* name;
    std::deque<int> answers5;
    bool goOn;
    int message;
  } cases[] = {
      {L"plain", {IDYES}, true, 5},
      {L"plain", {IDNO}, false, 5},
      {L"hidden", {IDYES}, true, 5},  // hidden is found
      {L"file", {}, false, 13},       // an existing file is refused before anything is made
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const std::wstring root = base / c.name;
    const Prepared p = Prepare(root, {}, c.answers5);
    EXPECT_EQ(p.goOn, c.goOn);
    EXPECT_EQ(p.messages, (std::vector<ShownMessage>{{c.message, root}}));
    EXPECT_EQ(p.createdLevels, 0);
  }
  EXPECT_FALSE(test::Exists(base / L"file\\x"));
}

// Wine keeps no read-only attribute on folders, so their entries are made up here.
TEST(Destination, EntriesDecideTheQuestion) {
  using win::DirectoryEntry;
  // The cases fix which test wins. A read-only file is still a file, and a read-only .. is still a
  // dot entry, so read-only counts only for a folder with a real name, hidden or not.
  const struct {
    std::optional<DirectoryEntry> entry;
    DestinationCase expected;
  } cases[] = {
      {std::nullopt, DestinationCase::Missing},
      {DirectoryEntry{FILE_ATTRIBUTE_ARCHIVE, L"x"}, DestinationCase::ExistingFile},
      {DirectoryEntry{FILE_ATTRIBUTE_READONLY, L"x"}, DestinationCase::ExistingFile},
      {DirectoryEntry{FILE_ATTRIBUTE_DIRECTORY, L"."}, DestinationCase::DotEntry},
      {DirectoryEntry{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, L".."},
       DestinationCase::DotEntry},
      {DirectoryEntry{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, L"x"},
       DestinationCase::ReadOnlyFolder},
      {DirectoryEntry{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
                      L"x"},
       DestinationCase::ReadOnlyFolder},
      {DirectoryEntry{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                      L"x"},
       DestinationCase::Folder},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyDestination(c.entry), c.expected) << (c.entry ? c.entry->attributes : 0);
  }
}

TEST(Destination, MissingLevelsAreCreatedAndCounted) {
  TestFolder base;
  test::MakeFolder(base / L"a");
  // Only levels that were missing count: a exists already, so a\c\d\e adds c, d and e and gives 3.
  // The cases share one base folder, so a new case that reuses a level made by an earlier one gets
  // a smaller count.
  const struct {
    const wchar_t* relative;
    std::int32_t created;
  } cases[] = {
      {L"a\\b", 1},
      {L"a\\c\\d\\e", 3},
      {L"n1\\n2", 2},
      {L"x\\\\y", 2},  // a doubled backslash names no level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.relative));
    const std::wstring root = base / c.relative;
    const Prepared p = Prepare(root, {IDYES});
    EXPECT_TRUE(p.goOn);
    // One question covers the whole path, however many levels are missing.
    EXPECT_EQ(p.messages, (std::vector<ShownMessage>{{12, root}}));
    EXPECT_EQ(p.createdLevels, c.created);
    EXPECT_EQ(test::Attributes(root) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  }
}

// The destination proposed at start-up is created unasked while the box still holds it as
// proposed; anything else that is missing asks message 12.
TEST(Destination, TheProposedFolderIsCreatedWithoutAQuestion) {
  TestFolder base;
  const std::wstring proposed = base / L"Pacote\\";
  const struct {
    std::wstring proposal, box;
    bool asked;
  } cases[] = {
      {proposed, proposed, false},
      {proposed, base / L"Pacote", true},  // edited, even if to the same folder
      {proposed, base / L"Outro\\", true},
      {L"", L"", true},  // no proposal: nothing passes for it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.proposal) + " | " + U8(c.box));
    ScriptedScreen screen;
    screen.proposedDestination = c.proposal;
    screen.destinationText = c.box;
    RunState state;
    state.DestinationRoot = StripSlash(c.box.empty() ? proposed : c.box);
    EXPECT_TRUE(PrepareDestination(screen, state));
    EXPECT_EQ(screen.MessageNumbers(), c.asked ? std::vector<int>{12} : std::vector<int>{});
    EXPECT_EQ(state.CreatedLevels, std::vector<std::wstring>{state.DestinationRoot});
    EXPECT_TRUE(test::Exists(state.DestinationRoot));
    test::RemoveTree(state.DestinationRoot);
  }
}

TEST(Destination, NoToCreationCreatesNothing) {
  TestFolder base;
  const Prepared p = Prepare(base / L"new\\deeper", {IDNO});
  EXPECT_FALSE(p.goOn);
  // Looking for the first missing level shows that nothing was made before the question was
  // answered.
  EXPECT_FALSE(test::Exists(base / L"new"));
}

TEST(Destination, LevelThatCannotBeCreatedNamesTheWholeDestination) {
  TestFolder base;
  test::WriteFileBytes(base / L"file", "x");
  // The first names differ on purpose: new stays on disk after its case, so using it again in the
  // third would make that count 0 instead of 1.
  const struct {
    const wchar_t* relative;
    std::int32_t created;  // levels made before the failure stay counted
  } cases[] = {
      {L"file\\sub", 0},      // the parent is a file
      {L"new\\bad*name", 1},  // a name Windows refuses, after one good level
      {L"new2\\bad?\\x", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.relative));
    const std::wstring root = base / c.relative;
    const Prepared p = Prepare(root, {IDYES});
    EXPECT_FALSE(p.goOn);
    // Message 13 carries the full destination even when an earlier level failed: for new2\bad?\x
    // it is bad? that can't be made, yet the path is named to its end.
    EXPECT_EQ(p.messages, (std::vector<ShownMessage>{{12, root}, {13, root}}));
    EXPECT_EQ(p.createdLevels, c.created);
  }
  EXPECT_TRUE(test::Exists(base / L"new"));  // stays on disk for the removal
}

}  // namespace
}  // namespace quillspan
