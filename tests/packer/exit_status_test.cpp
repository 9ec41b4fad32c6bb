// Each kind of failure has its own exit status, whatever the command: scripts tell a damaged
// package from a wrong command line, a missing input and a failed write by the number alone.
#include <gtest/gtest.h>

#include <functional>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "package/package_writer.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

// Every packing case starts from this tree: one file at the root and one in a subfolder, four
// bytes each.
void Folder(const TempFolder& t) {
  WriteBytes(t / "in/a.txt", "aaaa");
  WriteBytes(t / "in/sub/b.txt", "bbbb");
}

// A package made by the packer itself, at temp/p.exe.
void Package(const TempFolder& t) {
  Folder(t);
  // A failed ASSERT_EQ returns from this helper only, not from the test that called it, so the
  // case would still run and fail on its own status as well.
  ASSERT_EQ(RunQuillspan({"pack", t.Text("in"), "-o", t.Text("p.exe"), "--title", "t"}).exitCode,
            0);
}

// Header and catalogue stay well-formed, so the fault shows only once the body is read. Flipping
// bit 0x20 turns "hello" into "Hello": the length still fits and only the check value disagrees.
void DamagedPackage(const TempFolder& t) {
  StoredHeader h;
  h.RequiredBytes = 5;
  std::string package =
      AssemblePackage("MZ", h, EncodeFileRecord("a.txt", 5, 0), Compress("hello", 0));
  package[package.find("hello")] ^= 0x20;  // stored, so the body's bytes lie in the open
  WriteBytes(t / "p.exe", package);
}

// The body is sound and its size agrees with the catalogue, so the folder record, which climbs out
// of the destination, is the one thing that can make this package fail.
void UnsafePackage(const TempFolder& t) {
  StoredHeader h;
  h.RequiredBytes = 1;
  WriteBytes(
      t / "p.exe",
      AssemblePackage("MZ", h, EncodeFolderRecord("..\\fora") + EncodeFileRecord("x.txt", 1, 0),
                      Compress("x")));
}

// The last four bytes, "ext\n", stand where a package has its trailer. Read as a little-endian
// number they give 175405157, far past the end of these 15 bytes.
void TextFile(const TempFolder& t) { WriteBytes(t / "p.exe", "just some text\n"); }

struct StatusCase {
  const char* what;
  // Left empty when the case needs nothing on disk; the temporary folder then starts out bare.
  std::function<void(const TempFolder&)> fixture;
  std::vector<std::string> args;  // "@name" stands for temp/name
  int status;
};

// Rows are grouped by status, and some differ from a neighbour in one detail: an output inside the
// input is a usage error (2), one in a folder that does not exist is an output error (4).
const StatusCase kCases[] = {
    {"help", {}, {"--help"}, 0},
    {"pack", Folder, {"pack", "@in", "-o", "@p.exe", "--title", "t"}, 0},
    {"list", Package, {"list", "@p.exe"}, 0},
    {"verify", Package, {"verify", "@p.exe"}, 0},
    {"extract", Package, {"extract", "@p.exe", "@out"}, 0},

    {"verify of a damaged body", DamagedPackage, {"verify", "@p.exe"}, 1},
    {"extract of a damaged body", DamagedPackage, {"extract", "@p.exe", "@out"}, 1},
    {"extract of a path leaving the destination", UnsafePackage, {"extract", "@p.exe", "@out"}, 1},
    {"list of a text file", TextFile, {"list", "@p.exe"}, 1},

    {"no command", {}, {}, 2},
    {"unknown command", {}, {"unpack", "x"}, 2},
    {"unknown option", Package, {"list", "@p.exe", "--fast"}, 2},
    {"missing output", Folder, {"pack", "@in", "--title", "t"}, 2},
    {"level out of range",
     Folder,
     {"pack", "@in", "-o", "@p.exe", "--title", "t", "--level", "10"},
     2},
    {"architecture without a stub",
     Folder,
     {"pack", "@in", "-o", "@p.exe", "--title", "t", "--arch", "arm64"},
     2},
    {"code page this system lacks", Package, {"list", "@p.exe", "--codepage", "4242"}, 2},
    {"output inside the input", Folder, {"pack", "@in", "-o", "@in/p.exe", "--title", "t"}, 2},

    {"folder to pack missing", {}, {"pack", "@in", "-o", "@p.exe", "--title", "t"}, 3},
    {"title the code page lacks", Folder, {"pack", "@in", "-o", "@p.exe", "--title", "日本"}, 3},
    {"stub missing",
     Folder,
     {"pack", "@in", "-o", "@p.exe", "--title", "t", "--stub", "@stub.exe"},
     3},
    {"package missing", {}, {"verify", "@p.exe"}, 3},
    {"package is a folder", Folder, {"list", "@in"}, 3},

    {"output folder missing", Folder, {"pack", "@in", "-o", "@no/p.exe", "--title", "t"}, 4},
    {"output is a folder",
     [](const TempFolder& t) {
       // The input has to be valid here, or the run could end with status 3 before the output
       // matters.
       Folder(t);
       std::filesystem::create_directories(t / "out");
     },
     {"pack", "@in", "-o", "@out", "--title", "t"},
     4},
    {"destination is a file", Package, {"extract", "@p.exe", "@in/a.txt"}, 4},
    {"a folder where a file goes",
     [](const TempFolder& t) {
       // The package holds a.txt at its root, so extraction meets the folder of the same name
       // created next.
       Package(t);
       std::filesystem::create_directories(t / "out/a.txt");
     },
     {"extract", "@p.exe", "@out"},
     4},
};

TEST(ExitStatus, EachKindOfFailureHasItsOwnStatus) {
  for (const StatusCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row: a p.exe left by an earlier one would spoil "package missing".
    TempFolder temp;
    // Calling an empty std::function throws, hence the test.
    if (c.fixture) c.fixture(temp);
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
      args.push_back(arg[0] == '@' ? temp.Text(arg.substr(1)) : arg);
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, c.status) << outcome.err;
    if (c.status != 0) {
      EXPECT_TRUE(outcome.err.starts_with("quillspan: ")) << outcome.err;
    }
  }
}

TEST(ExitStatus, HelpListsEveryStatus) {
  for (const char* command : {"pack", "list", "verify", "extract"}) {
    const auto help = RunQuillspan({command, "--help"});
    // Statuses 1 and 5 are looked up by number alone, which leaves their wording free; the leading
    // spaces tie the match to a table row.
    for (const char* line : {"  0    success", "  1    ", "  2    usage error",
                             "  3    input error", "  4    output error", "  5    "}) {
      EXPECT_NE(help.out.find(line), std::string::npos) << command << ": " << line;
    }
  }
}

#ifdef __linux__
// A write that fails half-way (the disk full, here a file size limit) exits with 4 and leaves
// no partial package. Run in a child: the limit is the process's.
TEST(ExitStatus, FailedWriteExitsWithFourAndLeavesNothing) {
  TempFolder temp;
  std::string noise(1 << 20, '\0');
  std::uint32_t x = 1;
  // The top byte of each step is taken because the low bits of such a generator repeat quickly.
  // The noise does not compress, so the payload stays near 1 MiB too.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteBytes(temp / "in/noise.bin", noise);
  const pid_t child = fork();
  if (child == 0) {
    // By default this signal kills the process. Ignored, it lets the write fail with an ordinary
    // error that the packer can report and clean up after.
    std::signal(SIGXFSZ, SIG_IGN);
    // 256 KiB is a quarter of the noise file, which serves as stub and as input, so the limit is
    // hit while the package is being written.
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 99 is none of the documented statuses, so a failed redirection cannot pass for the packer's
    // result.
    if (!std::freopen("/dev/null", "w", stderr)) _exit(99);
    // _exit keeps the child from going on with the remaining tests and from destroying its copy of
    // temp.
    _exit(RunCommandLine({"pack", temp.Text("in"), "-o", temp.Text("p.exe"), "--title", "t",
                          "--stub", temp.Text("in/noise.bin")}));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only after a normal exit; a child killed by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(test::Listing(temp.path()), (std::vector<std::string>{"in/", "in/noise.bin"}));
}
#endif

}  // namespace
}  // namespace quillspan::packer
