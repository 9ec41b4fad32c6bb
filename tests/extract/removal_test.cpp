#include "extract/removal.h"

#include <gtest/gtest.h>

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
  // Makes the tree the catalogue describes, every file with its stored time.
  void Extract() {
    test::MakeFolder(base / L"A");
    test::MakeFolder(Root());
    state.CreatedLevels = 2;
    for (std::size_t i = 0; i < state.catalogue.Folders.size(); ++i) {
      const std::wstring folder = win::AnsiToWide(state.catalogue.Folders[i]);
      if (i > 0) test::MakeFolder(Root(folder));
      if (i >= state.catalogue.Files.size()) continue;
      const FileList& files = state.catalogue.Files[i];
      for (std::size_t j = 0; j < files.Count(); ++j) {
        WriteWithTime(Root(folder + win::AnsiToWide(files[j].Name)), files[j].DosTime);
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
  for (std::int32_t levels : {0, 1, 2}) {
    SCOPED_TRACE(levels);
    AddFile("r.txt");
    Extract();
    state.CreatedLevels = levels;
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
  // The packaged program changed one file: neither deleted nor listed; its folder stays.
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
  state.CreatedLevels = 0;
  win::UniqueFile held(CreateFileW(Root(L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(UndoExtraction(screen, state),
            (std::vector<std::wstring>{kFilesHeader, L"    " + Root(L"held.txt")}));
  held.reset();

  AddFolder("d\\");
  test::MakeFolder(Root(L"d"));
  test::WriteFileBytes(Root(L"d\\not-ours"), "x");
  EXPECT_EQ(UndoExtraction(screen, state),
            (std::vector<std::wstring>{kFoldersHeader, L"    " + Root(L"d")}));
}

TEST_F(RemovalTest, AFileWithTheSameNameAndTimeIsDeletedAlthoughTheRunKeptIt) {
  AddFile("same.txt");
  Extract();
  UndoExtraction(screen, state);
  EXPECT_FALSE(test::Exists(Root(L"same.txt")));
}

TEST_F(RemovalTest, NothingOutsideTheDestinationIsTouched) {
  // Catalogue texts that lead out of DestinationRoot: a run never wrote them, and the
  // removal must not delete what happens to be there.
  test::MakeFolder(base / L"A");
  test::MakeFolder(Root());
  state.CreatedLevels = 0;
  WriteWithTime(base / L"A\\outside.txt", kAge);
  test::MakeFolder(base / L"A\\sibling");
  test::MakeFolder(base / L"empty");
  state.catalogue.Files[0].AddEntry("..\\outside.txt", 1, kAge);
  AddFolder("..\\sibling\\");
  AddFile("..\\..\\outside.txt");
  AddFolder("..\\..\\empty\\");
  AddFolder("C:\\Windows\\");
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
