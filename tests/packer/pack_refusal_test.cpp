// Everything pack refuses: a clear message naming the culprit, a non-zero exit, and no
// output left behind (an existing output file stays as it was).
#include <gtest/gtest.h>

#include <functional>

#include "packer/pack/folder_scan.h"
#include "packer/pack/package_builder.h"
#include "packer/files/temporary_output.h"
#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

struct RefusalCase {
  const char* what;
  int status;                                      // the exit status
  std::function<void(const TempFolder&)> prepare;  // makes temp/in
  std::vector<std::string> extra;                  // options after the defaults
  std::string message;                             // part of the one line on stderr
  std::string input = "in";
  std::string output = "out.exe";
};

std::vector<RefusalCase> Cases() {
  auto plain = [](const TempFolder& t) { WriteBytes(t / "in/a.txt", "a"); };
  std::vector<RefusalCase> cases = {
      {"missing input", 3, [](const TempFolder&) {}, {}, "does not exist"},
      {"input is a file",
       3,
       [](const TempFolder& t) { WriteBytes(t / "in", "x"); },
       {},
       "is not a folder"},
      {"name the code page cannot encode",
       3,
       [](const TempFolder& t) { WriteBytes(t / "in/sub/日本.txt", "x"); },
       {},
       "1 name of the folder cannot be stored in the package:\n"
       "  \"sub/日本.txt\": not in code page 1252\n"
       "--codepage 932 holds every name of the folder\n"},
      {"name needing a best fit",
       3,
       [](const TempFolder& t) { WriteBytes(t / "in/ā.txt", "x"); },
       {},
       "1 name of the folder cannot be stored in the package:\n"
       "  \"ā.txt\": not in code page 1252\n"
       "--codepage 1257 holds every name of the folder\n"},
      // Two bytes a letter in UTF-8: over 255 bytes, yet short enough for Windows' MAX_PATH.
      {"folder path over 255 bytes",
       3,
       [](const TempFolder& t) {
         std::string level;
         for (int i = 0; i < 65; ++i) level += "ç";
         WriteBytes(t / ("in/" + level + "/" + level + "/f"), "x");
       },
       {"--codepage", "65001"},
       "is longer than 255 bytes in code page 65001"},
      {"title over 255 bytes", 3, plain, {"--title", std::string(256, 't')}, "the title"},
      {"title the code page cannot encode",
       3,
       plain,
       {"--title", "日本"},
       "the title \"日本\" cannot be written in code page 1252; code page 932 holds it "
       "(--codepage 932)"},
      {"default folder over 255 bytes",
       3,
       plain,
       {"--default-folder", std::string(254, 'd')},
       "the default folder"},
      {"--run naming no file",
       3,
       plain,
       {"--run", "setup.exe"},
       "--run \"setup.exe\" is not a file"},
      // The package starts its program with CreateProcessW: Windows programs only.
      {"--run naming an installer database",
       2,
       [](const TempFolder& t) { WriteBytes(t / "in/setup.msi", "msi"); },
       {"--run", "setup.msi"},
       "--run \"setup.msi\" is no program that Windows can start"},
      {"--run naming a batch file",
       2,
       [](const TempFolder& t) { WriteBytes(t / "in/sub/install.cmd", "@echo"); },
       {"--run", "./sub/install.cmd"},
       "pack a small setup .exe"},
      // The package would not propose these; it would silently offer the temporary folder.
      {"--default-folder climbing out",
       2,
       plain,
       {"--default-folder", "..\\..\\Windows"},
       "--default-folder \"..\\..\\Windows\" is not a plain relative folder"},
      {"--default-folder on a drive",
       2,
       plain,
       {"--default-folder", "C:\\Program Files\\Demo"},
       "under the user's temporary folder"},
      {"--default-folder a device", 2, plain, {"--default-folder", "aux"}, "--default-folder"},
      {"--default-folder ending in a dot",
       2,
       plain,
       {"--default-folder", "Demo."},
       "--default-folder"},
      {"--run naming a folder",
       3,
       [](const TempFolder& t) { WriteBytes(t / "in/sub/a.txt", "a"); },
       {"--run", "sub"},
       "--run \"sub\""},
      {"output inside the input",
       2,
       plain,
       {},
       "lies inside the input folder",
       "in",
       "in/sub/out.exe"},
      {"output is the input folder", 2, plain, {}, "lies inside the input folder", "in", "in"},
      {"unknown code page", 2, plain, {"--codepage", "4242"}, "4242"},
      {"missing stub", 3, plain, {"--stub", "nao-existe.exe"}, "nao-existe.exe"},
  };
#ifndef _WIN32
  // Linux holds names that differ only in case and names Windows refuses, and makes links
  // easily.
  cases.push_back({"names differing only in case",
                   3,
                   [](const TempFolder& t) {
                     WriteBytes(t / "in/sub/Leia.txt", "a");
                     WriteBytes(t / "in/sub/leia.TXT", "b");
                   },
                   {},
                   "\"sub/Leia.txt\" and \"sub/leia.TXT\""});
  cases.push_back({"accented names differing only in case",
                   3,
                   [](const TempFolder& t) {
                     WriteBytes(t / "in/AÇÃO.txt", "a");
                     std::filesystem::create_directories(t / "in/ação.txt");
                   },
                   {},
                   "would collide on Windows"});
  cases.push_back({"name Windows refuses",
                   3,
                   [](const TempFolder& t) { WriteBytes(t / "in/a:b.txt", "x"); },
                   {},
                   "1 name of the folder cannot be stored in the package:\n"
                   "  \"a:b.txt\": Windows does not accept this name\n"});
  cases.push_back({"device name",
                   3,
                   [](const TempFolder& t) { WriteBytes(t / "in/sub/nul.txt", "x"); },
                   {},
                   "1 name of the folder cannot be stored in the package:\n"
                   "  \"sub/nul.txt\": Windows does not accept this name\n"});
  cases.push_back({"symbolic link",
                   3,
                   [](const TempFolder& t) {
                     WriteBytes(t / "in/a.txt", "a");
                     std::filesystem::create_symlink(t / "in/a.txt", t / "in/link.txt");
                   },
                   {},
                   "symbolic links are not packed: \"link.txt\""});
  cases.push_back({"link to a folder",
                   3,
                   [](const TempFolder& t) {
                     std::filesystem::create_directories(t / "fora");
                     WriteBytes(t / "in/a.txt", "a");
                     std::filesystem::create_directory_symlink(t / "fora", t / "in/fora");
                   },
                   {},
                   "\"fora\""});
#endif
  return cases;
}

TEST(PackRefusal, EveryRefusalNamesTheCulpritAndLeavesNoOutput) {
  for (const RefusalCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    c.prepare(temp);
    const bool outputInside = c.output == "in" || c.output.starts_with("in/");
    if (!outputInside) WriteBytes(temp / c.output, "old");
    const std::vector<std::string> before = test::Listing(temp.path());

    std::vector<std::string> args = {
        "pack", temp.Text(c.input), "-o", temp.Text(c.output), "--title", "t"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, c.status);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // A usage error adds a second line pointing at --help; a list of names (a message given
    // whole, to its last line break) takes a line each.
    const std::ptrdiff_t lines = c.status == 2 ? 2
                                 : c.message.ends_with('\n')
                                     ? std::count(c.message.begin(), c.message.end(), '\n')
                                     : 1;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), lines) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with('\n')) << outcome.err;
    EXPECT_EQ(test::Listing(temp.path()), before);
    if (!outputInside) {
      EXPECT_EQ(ReadBytes(temp / c.output), "old");
    }
  }
}

// An output that cannot be written is named as the user gave it, never by our temporary
// name, with the system's reason after it.
// One run lists every name the package cannot store, up to a limit, each with a code page
// that holds it when no one page holds the whole folder.
TEST(PackRefusal, EveryUnstorableNameIsListedInOneRun) {
  TempFolder t;
  for (int i = 10; i < 34; ++i) WriteBytes(t / ("in/日本" + std::to_string(i) + ".txt"), "x");
  WriteBytes(t / "in/sub/Ελλάδα.txt", "x");  // Greek: no page holds it and the Japanese
  WriteBytes(t / "in/ação.txt", "x");
  const auto outcome =
      RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t"});
  EXPECT_EQ(outcome.exitCode, 3);
  std::string expected = "quillspan: 25 names of the folder cannot be stored in the package:\n";
  for (int i = 10; i < 30; ++i) {
    expected += "  \"日本" + std::to_string(i) +
                ".txt\": not in code page 1252; code page 932 "
                "holds it\n";
  }
  expected += "  and 5 more\n";
  EXPECT_EQ(outcome.err, expected);
  EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));

  // The Greek one alone, in a folder whose other names the Greek page holds too.
  std::filesystem::remove_all(t / "in");
  WriteBytes(t / "in/sub/Ελλάδα.txt", "x");
  WriteBytes(t / "in/readme.txt", "x");
  const auto greek = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t"});
  EXPECT_EQ(greek.exitCode, 3);
  EXPECT_NE(greek.err.find("\n--codepage 1253 holds every name of the folder\n"), std::string::npos)
      << greek.err;
}

// A --run that differs from a file's name only in case names the file as it is written.
TEST(PackRefusal, RunInTheWrongCaseNamesTheRealName) {
  TempFolder t;
  WriteBytes(t / "in/bin/x64/ffmpeg.exe", "MZ");
  const auto outcome = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                     "--run", "bin\\x64\\FFMPEG.EXE"});
  EXPECT_EQ(outcome.exitCode, 3);
  EXPECT_EQ(outcome.err,
            "quillspan: --run \"bin\\x64\\FFMPEG.EXE\" is not a file of the input folder, but "
            "\"bin/x64/ffmpeg.exe\" is: write it with that case\n");
  EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));
}

// Windows starts a package with a double-click only by an .exe (or .com) name: pack writes
// another all the same, and warns, unless told to be quiet.
TEST(PackRefusal, AnOutputWithoutExeIsWrittenWithAWarning) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const struct {
    const char* output;
    std::vector<std::string> extra;
    bool warned;
  } cases[] = {
      {"m4", {}, true},       {"setup.EXE", {}, false}, {"old.com", {}, false},
      {"v1.2/pkg", {}, true}, {"m4", {"-q"}, false},    {"m4", {"--json"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::filesystem::create_directories(t / "v1.2");
    std::vector<std::string> args = {"pack", t.Text("in"), "-o", t.Text(c.output), "--title", "t"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(t / c.output));
    const std::string warning = "quillspan: warning: \"" + t.Text(c.output) +
                                "\" does not end in .exe: Windows starts a package with a "
                                "double-click only when its name ends in .exe (or .com)\n";
    EXPECT_EQ(outcome.err, c.warned ? warning : "");
  }
}

TEST(PackRefusal, AnUnwritableOutputIsNamedWithTheSystemsReason) {
  TempFolder temp;
  WriteBytes(temp / "in/a.txt", "a");
  const std::string output = temp.Text("missing/folder/out.exe");
  const auto outcome = RunQuillspan({"pack", temp.Text("in"), "-o", output, "--title", "t"});
  EXPECT_EQ(outcome.exitCode, 4);
  const std::string named = "\"" + output + "\" cannot be created: ";
  const std::size_t at = outcome.err.find(named);
  ASSERT_NE(at, std::string::npos) << outcome.err;
  EXPECT_GT(outcome.err.size(), at + named.size() + 2) << "no reason: " << outcome.err;
  EXPECT_EQ(outcome.err.find(".tmp-"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

TEST(PackRefusal, BadCommandLineExitsWithTwo) {
  const auto outcome = RunQuillspan({"pack", "in", "--title", "t"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.err.find("-o OUTPUT.exe is missing"), std::string::npos);
  EXPECT_NE(outcome.err.find("--help"), std::string::npos);
}

// A file that changes between the scan and the writing stops the pack in the middle of
// the bodies (exit 3); the temporary file goes and the old output stays. The swap is made
// between ScanFolder and WritePackage, where pack's own run could meet it: a file that grew,
// and files of the same size put in its place, a link to a secret among them, which must
// not be followed into the package.
TEST(PackRefusal, FailureWhileWritingLeavesNoPartialOutput) {
  const struct {
    const char* what;
    // False when this system cannot make the swap (MinGW's links under Wine).
    std::function<bool(const std::filesystem::path& file, const std::filesystem::path& secret)>
        swap;
  } swaps[] = {
      {"grown",
       [](const auto& file, const auto&) {
         WriteBytes(file, "bbbbbbbb");
         return true;
       }},
      {"a link to a secret of the same size",
       [](const auto& file, const auto& secret) {
         std::filesystem::remove(file);
         std::error_code error;
         std::filesystem::create_symlink(secret, file, error);
         if (error) WriteBytes(file, "bbbb");
         return !error;
       }},
      {"another file of the same size moved in",
       [](const auto& file, const auto&) {
         WriteBytes(file.string() + ".new", "BBBB");
         std::filesystem::rename(file.string() + ".new", file);
         return true;
       }},
  };
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.what);
    TempFolder temp;
    WriteBytes(temp / "in/a.txt", "aaaa");
    WriteBytes(temp / "in/b.txt", "bbbb");
    WriteBytes(temp / "secret", "SSSS");
    WriteBytes(temp / "out.exe", "old");
    CodePage codePage(1252);
    const ScannedTree tree = ScanFolder(temp / "in", codePage);
    if (!swap.swap(temp / "in/b.txt", temp / "secret")) continue;
    {
      TemporaryOutput out(temp / "out.exe");
      EXPECT_TRUE(std::filesystem::exists(out.TemporaryPath()));
      try {
        WritePackage(tree, PackageTexts{}, "MZ", 0, 0, out);
        ADD_FAILURE() << "the changed file went unnoticed";
      } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("\"b.txt\" changed"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(test::Listing(temp.path()),
              (std::vector<std::string>{"in/", "in/a.txt", "in/b.txt", "out.exe", "secret"}));
    EXPECT_EQ(ReadBytes(temp / "out.exe"), "old");
  }
}

TEST(PackRefusal, CommittedOutputReplacesTheOldFile) {
  TempFolder temp;
  WriteBytes(temp / "out.exe", "old");
  {
    TemporaryOutput out(temp / "out.exe");
    out.Write("new");
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(temp / "out.exe"), "new");
  EXPECT_EQ(test::Listing(temp.path()), std::vector<std::string>{"out.exe"});
}

}  // namespace
}  // namespace quillspan::packer
