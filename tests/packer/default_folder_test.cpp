// The folder a package proposes when --default-folder does not name one: the title, made a
// name the package's own rule takes, or a fixed one.
#include "packer/pack/default_folder.h"

#include <gtest/gtest.h>

#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

TEST(DefaultFolder, TheTitleMadeAFolderName) {
  CodePage codePage(1252);
  const struct {
    const char* title;
    const char* folder;  // nullptr: the fixed name
  } cases[] = {
      {"MyApp 1.0", "MyApp 1.0"},
      {"Ação – instalação", "Ação – instalação"},
      {"MyApp: Setup / Install?", "MyApp Setup Install"},
      {"  lead  and trail. . ", "lead and trail"},
      {"a<b>c\"d|e*f\\g\th", "abcdefgh"},
      {"", nullptr},
      {"...", nullptr},
      {"???", nullptr},
      {"CON", nullptr},
      {"nul.txt", nullptr},
      {"COM1 ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const DefaultFolder folder = DefaultFolderForTitle(c.title, codePage);
    EXPECT_EQ(folder.name, c.folder ? c.folder : kFallbackDefaultFolder);
    EXPECT_EQ(folder.source, c.folder ? DefaultFolderSource::Title : DefaultFolderSource::Fallback);
  }
  // Cut at 64 characters, never inside one, and never left ending in a blank.
  std::string title, kept;
  for (int i = 0; i < 40; ++i) title += "é ";
  for (int i = 0; i < 32; ++i) kept += i ? " é" : "é";
  EXPECT_EQ(DefaultFolderForTitle(title, codePage).name, kept);
}

// pack without --default-folder proposes the title's folder, and says so.
TEST(DefaultFolder, PackProposesTheTitleAndSaysSo) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const auto packed =
      RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "MyApp 1.0"});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_NE(packed.out.find("\nproposed folder: \"MyApp 1.0\", after the title (--default-folder "
                            "names another)\n"),
            std::string::npos)
      << packed.out;
  const auto listed = RunQuillspan({"list", t.Text("out.exe")});
  EXPECT_NE(listed.out.find("Default folder: MyApp 1.0\\\n"), std::string::npos) << listed.out;

  const auto fallback = RunQuillspan(
      {"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "???", "--json", "--level", "0"});
  ASSERT_EQ(fallback.exitCode, 0) << fallback.err;
  EXPECT_NE(fallback.out.find("\"defaultFolder\": \"Package\\\\\",\n  \"defaultFolderFrom\": "
                              "\"fallback\""),
            std::string::npos)
      << fallback.out;
  const auto given = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                   "--default-folder", "Mine/1.0/", "--json"});
  EXPECT_NE(given.out.find("\"defaultFolder\": \"Mine/1.0\\\\\",\n  \"defaultFolderFrom\": "
                           "\"option\""),
            std::string::npos)
      << given.out;
}

}  // namespace
}  // namespace quillspan::packer
