// pack --depfile: the dependency file the build tool reads to know when to pack again.
#include "packer/output/depfile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

TEST(Depfile, EachPathIsOneWordAsMakeAndNinjaReadIt) {
  const struct {
    const char* path;
    const char* word;
  } cases[] = {
      {"/a/plain-name_1.txt", "/a/plain-name_1.txt"},
      {"/a/two words", "/a/two\\ words"},
      {"/a/tab\there", "/a/tab\\\there"},
      {"/a/#1", "/a/\\#1"},
      {"/a/$HOME", "/a/$$HOME"},
      {"/a/ção€", "/a/ção€"},
      {"C:/x/y", "C:/x/y"},
      // Backslashes before a blank are doubled, so that they come back as they were.
      {"/a/b\\ c", "/a/b\\\\\\ c"},
      {"/a/b\\c", "/a/b\\c"},
  };
  for (const auto& c : cases) EXPECT_EQ(DependencyWord(c.path), c.word) << c.path;
  EXPECT_THROW(DependencyWord("/a/line\nbreak"), InputError);
}

TEST(Depfile, ListsEveryFolderAndFileScanned) {
  TempFolder t;
  WriteBytes(t / "in/a b.txt", "a");
  WriteBytes(t / "in/sub/c#.txt", "c");
  WriteBytes(t / "in/x;y/d.txt", "d");
  std::filesystem::create_directories(t / "in/empty");
  WriteBytes(t / "skip/e.pdb", "e");
  std::string root = t.Text("in");
  std::replace(root.begin(), root.end(), '\\', '/');  // as on Windows too
  for (const char* reader : {"make", "ninja"}) {
    SCOPED_TRACE(reader);
    const auto packed = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                      "-q", "--depfile", t.Text("out.d"), "--depfile-for", reader});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    std::string target = t.Text("out.exe");
    std::replace(target.begin(), target.end(), '\\', '/');
    std::string expected = target + ": \\\n  " + root + " \\\n  " + root + "/a\\ b.txt \\\n  " +
                           root + "/empty \\\n  " + root + "/sub \\\n  " + root + "/sub/c\\#.txt";
    // make has no way to write the ';': the folder's parent tells its changes.
    if (std::string(reader) == "ninja") {
      expected += " \\\n  " + root + "/x;y \\\n  " + root + "/x;y/d.txt";
    }
    EXPECT_EQ(ReadBytes(t / "out.d"), expected + "\n");
  }
  const auto refused =
      RunQuillspan({"pack", root, "-o", t.Text("o.exe"), "--title", "t", "--depfile-for", "gmake"});
  EXPECT_EQ(refused.exitCode, 2);
}

// The folder itself cannot be left out: for make, a ';' in its path is refused, saying what
// to do, and nothing is written.
TEST(Depfile, AFolderMakeCannotNameIsRefused) {
  TempFolder t;
  WriteBytes(t / "a;b/x.txt", "x");
  const auto make = RunQuillspan(
      {"pack", t.Text("a;b"), "-o", t.Text("o.exe"), "--title", "t", "--depfile", t.Text("o.d")});
  EXPECT_EQ(make.exitCode, 3);
  EXPECT_NE(make.err.find("holds a ';', which make cannot read in a dependency file: use "
                          "--depfile-for ninja"),
            std::string::npos)
      << make.err;
  EXPECT_FALSE(std::filesystem::exists(t / "o.d"));
  EXPECT_FALSE(std::filesystem::exists(t / "o.exe"));
  const auto ninja = RunQuillspan({"pack", t.Text("a;b"), "-o", t.Text("o.exe"), "--title", "t",
                                   "--depfile", t.Text("o.d"), "--depfile-for", "ninja"});
  EXPECT_EQ(ninja.exitCode, 0) << ninja.err;
  EXPECT_TRUE(std::filesystem::exists(t / "o.d"));
}

}  // namespace
}  // namespace quillspan::packer
