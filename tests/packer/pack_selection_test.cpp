// What goes into a package and with which times: --exclude, and the latest time stored
// (--mtime, SOURCE_DATE_EPOCH) that makes builds reproducible.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "package/dos_time.h"
#include "packer/pack/exclude_patterns.h"
#include "packer/pack/latest_time.h"
#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

TEST(ExcludePatterns, MatchLikeTarAndZip) {
  const ExcludePatterns patterns({"*.pdb", "tests/**", "build/", "docs/draft-?.txt", "**/cache"});
  const struct {
    const char* path;
    bool folder;
    bool excluded;
  } cases[] = {
      {"app.pdb", false, true},          // a name pattern, at the top
      {"bin/x64/app.pdb", false, true},  // and at any depth
      {"app.pdb.txt", false, false},
      {"tests", true, true},  // "dir/**" takes the folder itself too
      {"tests/unit/a.cpp", false, true},
      {"mytests/a.cpp", false, false},
      {"build", true, true},  // a trailing '/' takes folders only
      {"build", false, false},
      {"src/build", true, true},
      {"docs/draft-1.txt", false, true},
      {"docs/draft-10.txt", false, false},     // '?' is one character
      {"docs/sub/draft-1.txt", false, false},  // a path pattern is anchored
      {"cache", true, true},                   // "**/" also matches no level
      {"a/b/cache", true, true},
      {"setup.exe", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(patterns.Excludes(c.path, c.folder), c.excluded) << c.path;
  }
  EXPECT_EQ(patterns.PatternExcludingFile("tests/run.exe"), "tests/**");
  EXPECT_EQ(patterns.PatternExcludingFile("src/build/run.exe"), "build/");
  EXPECT_EQ(patterns.PatternExcludingFile("setup.exe"), "");
  EXPECT_THROW(ExcludePatterns({""}), UsageError);
}

TEST(ExcludePatterns, StarsStayWithinANameUnlessDoubled) {
  EXPECT_TRUE(GlobMatches("a*c", "abbbc"));
  EXPECT_FALSE(GlobMatches("a*c", "ab/c"));
  EXPECT_TRUE(GlobMatches("a**c", "ab/c"));
  EXPECT_TRUE(GlobMatches("*", ""));
  EXPECT_FALSE(GlobMatches("?", ""));
  // No exponential backtracking on stars that cannot match.
  EXPECT_FALSE(GlobMatches("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(LatestTime, ReadsSecondsAndDates) {
  EXPECT_EQ(ParseTimeOption("@0"), 0);
  EXPECT_EQ(ParseTimeOption("@1700000000"), 1700000000);
  EXPECT_EQ(ParseTimeOption("2023-11-14T22:13:20Z"), 1700000000);
  EXPECT_EQ(ParseTimeOption("2023-11-14 22:13Z"), 1700000000 - 20);
  EXPECT_EQ(ParseTimeOption("2023-11-14Z"), 1700000000 - (22 * 3600 + 13 * 60 + 20));
  // Days that exist only in a leap year, or only at the end of a month.
  EXPECT_EQ(ParseTimeOption("2024-02-29Z"), ParseTimeOption("2024-03-01Z") - 86400);
  EXPECT_EQ(ParseTimeOption("2000-02-29Z"), ParseTimeOption("2000-03-01Z") - 86400);
  EXPECT_EQ(ParseTimeOption("2023-12-31Z"), ParseTimeOption("2024-01-01Z") - 86400);
  for (const char* bad :
       {"", "@", "@-5", "@12a", "yesterday", "2023-13-01", "2023-00-10", "2023-11-00",
        "2023-11-14 25:00", "2023-11-14 22:13:2", "2023/11/14", "2020-02-30", "2023-04-31",
        "2023-02-29", "1900-02-29Z", "2023-06-31 12:00", "2023-09-31Z", "2023-11-32"}) {
    EXPECT_THROW(ParseTimeOption(bad), UsageError) << bad;
  }
}

TEST(LatestTime, ADayThatDoesNotExistIsAUsageError) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const auto packed = RunQuillspan(
      {"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t", "--mtime", "2020-02-30"});
  EXPECT_EQ(packed.exitCode, 2);
  EXPECT_NE(packed.err.find("\"2020-02-30\": that month has no day 30"), std::string::npos)
      << packed.err;
  EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));
}

// Environment variables for one test, given back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value : "");
#else
    if (value) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh checkout gives every file a new time: with SOURCE_DATE_EPOCH (or --mtime) before
// those times, the package comes out the same bytes; an older file keeps its own time.
TEST(ReproduciblePack, LaterTimesAreClampedToTheLatestTime) {
  TempFolder temp;
  WriteBytes(temp / "in/a.txt", "a");
  WriteBytes(temp / "in/sub/b.txt", "b");
  WriteBytes(temp / "in/old.txt", "old");
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(temp / "in/old.txt", now - std::chrono::hours(24 * 365 * 20));
  const auto pack = [&](const char* out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"pack", temp.Text("in"), "-o", temp.Text(out), "--title", "t"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return ReadBytes(temp / out);
  };
  // About ten years ago: later than old.txt, earlier than the others.
  const std::string epoch = "1420070400";  // 2015-01-01 00:00 UTC
  std::string first, second, explicitTime;
  {
    const ScopedEnvironment sourceDate("SOURCE_DATE_EPOCH", epoch.c_str());
    first = pack("first.exe");
    for (const char* name : {"in/a.txt", "in/sub/b.txt"}) {
      std::filesystem::last_write_time(temp / name, now + std::chrono::hours(5));
    }
    second = pack("second.exe");
    // --mtime wins over the environment.
    explicitTime = pack("explicit.exe", {"--mtime", "@" + epoch});
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, explicitTime);
  EXPECT_NE(first, pack("unclamped.exe"));

  const auto listed = RunQuillspan({"list", "--json", temp.Text("first.exe")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  // Two files at the latest time; old.txt before it.
  std::size_t clamped = 0;
  for (std::size_t at = 0; (at = listed.out.find("\"time\": \"", at)) != std::string::npos; ++at) {
    if (listed.out.compare(at + 9, 4, "2014") == 0 || listed.out.compare(at + 9, 4, "2015") == 0)
      ++clamped;
  }
  EXPECT_EQ(clamped, 2u) << listed.out;
}

TEST(ReproduciblePack, ExcludedFilesStayOutAndAnExcludedProgramIsRefused) {
  TempFolder temp;
  WriteBytes(temp / "in/setup.exe", "setup");
  WriteBytes(temp / "in/setup.pdb", "symbols");
  WriteBytes(temp / "in/tests/t.exe", "test");
  const auto packed = RunQuillspan({"pack", temp.Text("in"), "-o", temp.Text("p.exe"), "--title",
                                    "t", "--exclude", "*.pdb", "--exclude=tests/**", "--json"});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_NE(packed.out.find("\"fileCount\": 1"), std::string::npos) << packed.out;
  EXPECT_NE(packed.out.find("\"folderCount\": 0"), std::string::npos) << packed.out;

  const auto refused = RunQuillspan({"pack", temp.Text("in"), "-o", temp.Text("q.exe"), "--title",
                                     "t", "--run", "tests/t.exe", "--exclude", "tests/"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--run \"tests/t.exe\" is left out by --exclude \"tests/\""),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(temp / "q.exe"));
}

}  // namespace
}  // namespace quillspan::packer
