// The command line as scripts write it: the conventions of getopt_long, and the one line
// each mistake gets.
#include "packer/cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

// Labels a case in failure messages. Each word is followed by a blank, the last one too, and
// nothing is quoted, so the result is for reading and not for parsing again.
std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& a : args) joined += a + " ";
  return joined;
}

// All rows must parse to the same four values. "-qo out.exe" sets q and gives o the next word,
// while "-qoout.exe" gives o the rest of its own word. In the last row "--" stands before the
// folder, which is still taken as the input.
TEST(GnuCommandLine, EverySpellingOfAnOptionMeansTheSame) {
  const std::vector<std::vector<std::string>> spellings = {
      {"pack", "dir", "-o", "out.exe", "--title", "T", "-q"},
      {"pack", "dir", "-oout.exe", "--title=T", "--quiet"},
      {"pack", "--output=out.exe", "dir", "--title", "T", "-q"},
      {"pack", "-qo", "out.exe", "dir", "--title", "T"},
      {"pack", "-qoout.exe", "--tit", "T", "dir"},  // a prefix naming one option alone
      {"pack", "--title", "T", "--out", "out.exe", "--qui", "--", "dir"},
  };
  for (const auto& args : spellings) {
    SCOPED_TRACE(Joined(args));
    // std::get throws when the parser answers with another kind of result, such as a help text, so
    // that fails the test as well.
    const auto o = std::get<PackOptions>(ParseCommandLine(args));
    EXPECT_EQ(o.input, "dir");
    EXPECT_EQ(o.output, "out.exe");
    EXPECT_EQ(o.title, "T");
    EXPECT_TRUE(o.quiet);
  }
}

// POSIXLY_CORRECT makes getopt stop at the first operand; our command lines put options
// after the folder, so they are read in order whatever the environment says.
TEST(GnuCommandLine, OptionsAfterOperandsWhateverPosixlyCorrectSays) {
#ifdef _WIN32
  _putenv_s("POSIXLY_CORRECT", "1");
#else
  setenv("POSIXLY_CORRECT", "1", 1);
#endif
  const auto o =
      std::get<PackOptions>(ParseCommandLine({"pack", "dir", "-o", "out.exe", "--title", "T"}));
#ifdef _WIN32
  // On Windows an empty value removes the variable, as unsetenv does elsewhere. The environment
  // belongs to the whole process, so it is cleared before the checks.
  _putenv_s("POSIXLY_CORRECT", "");
#else
  unsetenv("POSIXLY_CORRECT");
#endif
  EXPECT_EQ(o.input, "dir");
  EXPECT_EQ(o.output, "out.exe");
}

TEST(GnuCommandLine, DoubleDashEndsTheOptions) {
  const auto pack =
      std::get<PackOptions>(ParseCommandLine({"pack", "-o", "o.exe", "--title", "t", "--", "-d"}));
  EXPECT_EQ(pack.input, "-d");
  const auto extract =
      std::get<ExtractOptions>(ParseCommandLine({"extract", "--", "-p.exe", "--overwrite"}));
  // Both words after "--" are operands: the second is the destination although it spells an
  // option, so the choice for existing files stays at Refuse.
  EXPECT_EQ(extract.package, "-p.exe");
  EXPECT_EQ(extract.destination, "--overwrite");
  EXPECT_EQ(extract.existing, ExistingFiles::Refuse);
  // A value that begins with a dash is still the value of the option before it.
  EXPECT_EQ(
      std::get<PackOptions>(ParseCommandLine({"pack", "d", "-o", "-x.exe", "--title", "-"})).output,
      "-x.exe");
}

TEST(GnuCommandLine, HelpAndVersionAnswerInEveryCommand) {
  const std::string version = "quillspan " QUILLSPAN_VERSION_TEXT "\n";
  // The version wins over what else is wrong with the line: "-qV" comes without a package, and
  // "--bogus" stands behind -V.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"verify", "-qV"}, {"pack", "--version"}, {"extract", "-V", "--bogus"}}) {
    EXPECT_EQ(std::get<HelpRequest>(ParseCommandLine(args)).text, version) << Joined(args);
  }
  EXPECT_EQ(std::get<HelpRequest>(ParseCommandLine({"list", "-h"})).text,
            std::get<HelpRequest>(ParseCommandLine({"help", "list"})).text);
}

TEST(GnuCommandLine, EachMistakeIsNamedWithExitStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"pack", "d", "--title", "t", "-o"}, "quillspan: -o needs a value\n"},
      {{"pack", "d", "--title", "t", "--output"}, "quillspan: --output needs a value\n"},
      {{"pack", "d", "-o", "o", "--title", "t", "--wait=yes"},
       "quillspan: --wait takes no value\n"},
      {{"verify", "-qZ", "p.exe"}, "quillspan: unknown option: -Z\n"},
      {{"list", "--fast", "p.exe"}, "quillspan: unknown option: --fast\n"},
      {{"pack", "d", "--co", "1252"},
       "quillspan: the option --co is ambiguous: it may be --codepage, --company\n"},
      {{"pack", "--", "d", "-o", "o"}, "quillspan: one argument too many: -o\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const auto outcome = RunQuillspan(c.args);
    EXPECT_EQ(outcome.exitCode, 2);
    // Only the first line of stderr is compared, its newline included. Without any newline, npos +
    // 1 wraps to 0 and the empty text matches no message.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), c.message);
  }
}

// A folder whose name begins with a dash packs, and the package holds it.
TEST(GnuCommandLine, PacksAFolderNamedLikeAnOption) {
  TempFolder t;
  WriteBytes(t / "-dist/a.txt", "a");
  // The name has to reach the program as "-dist", and an absolute path would not begin with a
  // dash. The relative "out.exe" therefore lands in the same folder, where the listing below looks
  // for it.
  std::filesystem::current_path(t.path());
  const auto packed = RunQuillspan({"pack", "-qo", "out.exe", "--title", "t", "--", "-dist"});
  // The working directory is shared by the whole process. It is moved out of the test's folder
  // before the assertion, because a failing ASSERT_EQ returns from the test at once.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  const auto listed = RunQuillspan({"list", "--json", "--", t.Text("out.exe")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("\"a.txt\""), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace quillspan::packer
