#include "extract/removal.h"

#include <gtest/gtest.h>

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
using test::TestFolder;

constexpr std::int32_t kOtherAge = 0x279FBF7D;
const std::wstring kFilesHeader = L"Arquivos que n\u00e3o puderam ser apagados:";
const std::wstring kFoldersHeader = L"Pastas que n\u00e3o puderam apagadas:";

void WriteWithTime(const std::wstring& path, std::int32_t age) {
  test::WriteFileBytes(path, "x");
  win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(win::SetLastWriteFromDosTime(file.get(), age));
}

// A catalogue as a run leaves it: folders (relative, with their backslash) and files
// (folder number, name), all with kAge.
class RemovalTest : public testing::Test {
 protected:
  TestFolder base;
  ScriptedScreen screen;
  RunState state;

  void SetUp() override {
    state.DestinationRoot = base / L"A\\B";
    state.catalogue.Reset();
  }
  // The deepest count levels of the root (A, then A\B), outermost first, as the
  // destination step lists the levels it made.
  std::vector<std::wstring> DeepestLevels(std::size_t count) const {
    std::vector<std::wstring> levels{base / L"A", Root()};
    return {levels.end() - count, levels.end()};
  }
  std::wstring Root(const std::wstring& relative = {}) const {
    return relative.empty() ? state.DestinationRoot : state.DestinationRoot + L"\\" + relative;
  }
  void AddFolder(const std::string& relative) {
    state.catalogue.Folders.push_back(relative);
    state.catalogue.Files.emplace_back();
  }
  void AddFile(const std::string& name, std::int32_t age = kAge) {
    state.catalogue.Files.back().AddEntry(name, 1, age);
  }
  // Makes the tree the catalogue describes, every file with its stored time, and records
  // it all as the run's own.
  void Extract() {
    test::MakeFolder(base / L"A");
    test::MakeFolder(Root());
    state.CreatedLevels = DeepestLevels(2);
    state.writes.Clear();
    std::size_t place = 0;
    for (std::size_t i = 0; i < state.catalogue.Folders.size(); ++i) {
      const std::wstring folder = win::AnsiToWide(state.catalogue.Folders[i]);
      if (i > 0) {
        test::MakeFolder(Root(folder));
        state.writes.FolderCreated(i);
      }
      if (i >= state.catalogue.Files.size()) continue;
      const FileList& files = state.catalogue.Files[i];
      for (std::size_t j = 0; j < files.Count(); ++j) {
        WriteWithTime(Root(folder + win::AnsiToWide(files[j].Name)), files[j].DosTime);
        state.writes.FileWritten(place++);
      }
    }
  }
};

TEST_F(RemovalTest, EverythingRemovedShowsNothing) {
  AddFile("r.txt");
  AddFolder("s\\");
  AddFile("s1");
  AddFolder("s\\t\\");
  AddFile("t1");
  Extract();
  SetFileAttributesW(Root(L"s\\s1").c_str(), FILE_ATTRIBUTE_READONLY);  // deleted all the same
  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  EXPECT_TRUE(screen.summaries.empty());
  EXPECT_FALSE(test::Exists(base / L"A"));  // both created levels, deepest first
  EXPECT_TRUE(test::Exists(base.Path()));
  EXPECT_EQ(screen.cursors, (std::vector<CursorKind>{CursorKind::Wait, CursorKind::Default}));
}

TEST_F(RemovalTest, CreatedLevelsDecideHowFarUpFoldersGo) {
  for (std::size_t levels : {0, 1, 2}) {
    SCOPED_TRACE(levels);
    AddFile("r.txt");
    Extract();
    state.CreatedLevels = DeepestLevels(levels);
    UndoExtraction(screen, state);
    EXPECT_FALSE(test::Exists(Root(L"r.txt")));
    EXPECT_EQ(test::Exists(Root()), levels < 1);
    EXPECT_EQ(test::Exists(base / L"A"), levels < 2);
    test::RemoveTree(base / L"A");
    SetUp();
  }
}

TEST_F(RemovalTest, WhatCannotBeRemovedIsListedInOrder) {
  AddFile("held.txt");
  AddFolder("x\\");
  AddFile("changed.txt");
  AddFolder("x\\y\\");
  AddFile("held2.txt");
  AddFolder("hidden\\");
  AddFile("h.txt", kOtherAge);
  Extract();
  // The packaged program changed one file: it is theirs now, kept and listed; its folder
  // stays.
  WriteWithTime(Root(L"x\\changed.txt"), kOtherAge);
  // A hidden catalogue folder is not looked for: neither removed nor listed.
  SetFileAttributesW(Root(L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  win::UniqueFile held(CreateFileW(Root(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  win::UniqueFile held2(CreateFileW(Root(L"x\\y\\held2.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held && held2);

  const std::vector<std::wstring> expected = {
      kFilesHeader,
      L"    " + Root(L"held.txt"),
      L"    " + Root(L"x\\changed.txt"),
      L"    " + Root(L"x\\y\\held2.txt"),
      kFoldersHeader,
      L"    " + Root(L"x\\y"),  // last catalogue folder first
      L"    " + Root(L"x"),
      L"    " + Root(),  // then the created levels, deepest first
      L"    " + (base / L"A"),
  };
  EXPECT_EQ(UndoExtraction(screen, state), expected);
  EXPECT_EQ(screen.summaries, std::vector<std::vector<std::wstring>>{expected});
  EXPECT_TRUE(test::Exists(Root(L"x\\changed.txt")));
  EXPECT_FALSE(test::Exists(Root(L"hidden\\h.txt")));  // its file had its stored time
  EXPECT_TRUE(test::Exists(Root(L"hidden")));
  // The summary comes after the default cursor is back.
  EXPECT_EQ(screen.log, (std::vector<std::string>{"cursor wait", "cursor default", "summary"}));
}

TEST_F(RemovalTest, OneKindOfFailureShowsOnlyItsHeader) {
  AddFile("held.txt");
  Extract();
  state.CreatedLevels.clear();
  win::UniqueFile held(CreateFileW(Root(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(UndoExtraction(screen, state),
            (std::vector<std::wstring>{kFilesHeader, L"    " + Root(L"held.txt")}));
  held.reset();

  AddFolder("d\\");
  test::MakeFolder(Root(L"d"));
  state.writes.FolderCreated(1);
  test::WriteFileBytes(Root(L"d\\not-ours"), "x");
  EXPECT_EQ(UndoExtraction(screen, state),
            (std::vector<std::wstring>{kFoldersHeader, L"    " + Root(L"d")}));
}

TEST_F(RemovalTest, TheHeadingsSpeakTheRunsLanguage) {
  state.language = win::Language::English;
  AddFile("held.txt");
  AddFolder("d\\");
  AddFile("d1");
  Extract();
  state.CreatedLevels.clear();
  win::UniqueFile held(CreateFileW(Root(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  test::WriteFileBytes(Root(L"d\\not-ours"), "x");
  EXPECT_EQ(
      UndoExtraction(screen, state),
      (std::vector<std::wstring>{L"Files that could not be deleted:", L"    " + Root(L"held.txt"),
                                 L"Folders that could not be deleted:", L"    " + Root(L"d")}));
}

// A file of the user's that the run kept aside and cannot put back, because the run's file
// in its place is held open, is named where it waits, with the name to give it back, under
// its own heading and before all else; it is never listed as a file to delete.
TEST_F(RemovalTest, AKeptFileThatCannotGoBackHasItsOwnHeading) {
  const struct {
    win::Language language;
    const wchar_t* header;
    const wchar_t* renameIt;
    std::wstring filesHeader;
  } cases[] = {
      {win::Language::Portuguese, L"Arquivos seus que n\u00e3o puderam ser restaurados:",
       L"        renomeie-o para ", kFilesHeader},
      {win::Language::English, L"Your files that could not be restored:",
       L"        rename it to ", L"Files that could not be deleted:"},
  };
  AddFile("config.ini");
  for (const auto& c : cases) {
    state.language = c.language;
    Extract();
    state.CreatedLevels.clear();
    const std::wstring kept = Root(L"config.ini.kept");
    test::WriteFileBytes(kept, "the user's");
    ASSERT_TRUE(state.writes.KeepAside({Root(L"config.ini"), kept, FILE_ATTRIBUTE_NORMAL}));
    win::UniqueFile held(CreateFileW(Root(L"config.ini").c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(UndoExtraction(screen, state),
              (std::vector<std::wstring>{c.header, L"    " + kept,
                                         c.renameIt + std::wstring(L"config.ini"), c.filesHeader,
                                         L"    " + Root(L"config.ini")}));
    EXPECT_TRUE(state.writes.KeptFiles().empty());
    EXPECT_EQ(test::ReadFileBytes(kept), "the user's");
    held.reset();
    // As the test began, for the next language.
    ASSERT_TRUE(DeleteFileW(kept.c_str()));
    ASSERT_TRUE(DeleteFileW(Root(L"config.ini").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(Root().c_str()));
    ASSERT_TRUE(RemoveDirectoryW((base / L"A").c_str()));
  }
}

// Only what the run wrote goes: a file the user chose to keep, or one the run never
// reached, stays although it carries the packaged name and time; so does a catalogue
// folder that was there before the run.
TEST_F(RemovalTest, OnlyWhatTheRunWroteIsRemoved) {
  AddFile("written.txt");
  AddFile("kept.txt");
  AddFolder("old\\");
  AddFile("never-reached.txt");
  AddFolder("made\\");
  AddFile("written-too.txt");
  Extract();
  state.writes.Clear();
  state.writes.FileWritten(0);  // written.txt
  state.writes.FolderCreated(2);
  state.writes.FileWritten(3);  // written-too.txt, in made
  const struct {
    const wchar_t* path;
    bool stays;
  } rows[] = {
      {L"written.txt", false},           {L"kept.txt", true},
      {L"old\\never-reached.txt", true}, {L"old", true},
      {L"made\\written-too.txt", false}, {L"made", false},
  };
  state.CreatedLevels.clear();
  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  for (const auto& row : rows) {
    EXPECT_EQ(test::Exists(Root(row.path)), row.stays) << win::WideToUtf8(row.path);
  }
}

// A folder the run made that has become a link since: nothing is deleted through it, nor
// the link itself removed; both are listed.
TEST_F(RemovalTest, NothingIsDeletedThroughALink) {
  AddFolder("s\\");
  AddFile("s1");
  Extract();
  test::RemoveTree(Root(L"s"));
  test::MakeFolder(base / L"outside");
  WriteWithTime(base / L"outside\\s1", kAge);
  test::FolderLink link(Root(L"s"), base / L"outside");
  if (!link.Made()) GTEST_SKIP() << "no folder link can be made here";
  state.CreatedLevels.clear();
  EXPECT_EQ(UndoExtraction(screen, state),
            (std::vector<std::wstring>{kFilesHeader, L"    " + Root(L"s\\s1"), kFoldersHeader,
                                       L"    " + Root(L"s")}));
  EXPECT_TRUE(test::Exists(base / L"outside\\s1"));
}

TEST_F(RemovalTest, NothingOutsideTheDestinationIsTouched) {
  // Catalogue texts that lead out of DestinationRoot: a run never wrote them, and the
  // removal must not delete what happens to be there.
  test::MakeFolder(base / L"A");
  test::MakeFolder(Root());
  state.CreatedLevels.clear();
  WriteWithTime(base / L"A\\outside.txt", kAge);
  test::MakeFolder(base / L"A\\sibling");
  test::MakeFolder(base / L"empty");
  state.catalogue.Files[0].AddEntry("..\\outside.txt", 1, kAge);
  AddFolder("..\\sibling\\");
  AddFile("..\\..\\outside.txt");
  AddFolder("..\\..\\empty\\");
  AddFolder("C:\\Windows\\");
  // As though a run had written them all.
  state.writes.FileWritten(0);
  for (std::size_t folder = 1; folder < state.catalogue.Folders.size(); ++folder) {
    state.writes.FolderCreated(folder);
  }
  state.writes.FileWritten(1);
  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  EXPECT_TRUE(test::Exists(base / L"A\\outside.txt"));
  EXPECT_TRUE(test::Exists(base / L"A\\sibling"));
  EXPECT_TRUE(test::Exists(base / L"empty"));
}

TEST_F(RemovalTest, CatalogueThatStoppedAtAFolderAndNoRunAtAll) {
  AddFile("r.txt");
  state.catalogue.Folders.push_back("failed\\");  // no file list: the read stopped here
  Extract();
  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  EXPECT_FALSE(test::Exists(base / L"A"));

  RunState never;  // no run yet: no root, nothing to do
  EXPECT_EQ(UndoExtraction(screen, never), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace quillspan
