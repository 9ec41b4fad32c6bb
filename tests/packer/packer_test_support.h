/*
 * Gives tests a scratch directory, file helpers and a way to run a command line and see its
 * result. A test writes its input below a TempFolder, hands the paths as UTF-8 text to
 * RunQuillspan, then checks the Outcome and the files left on disk. The directory lasts as long as
 * its TempFolder object, so that object must outlive every path taken from it.
 */
#pragma once
// Folders made for one test and removed after it; the packer's commands run in-process
// with their output captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer/cli/command_line.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer::test {

class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The counter goes up with each object, so two folders in one test differ: "quillspan-Name-1",
    // then "quillspan-Name-2".
    path_ = std::filesystem::temp_directory_path() /
            ("quillspan-" + std::string(info ? info->name() : "test") + "-" +
             std::to_string(++counter));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // left by an earlier run that was stopped
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path below the folder from a UTF-8, '/'-separated relative text.
  std::filesystem::path operator/(const std::string& relative) const {
    return path_ / PathFromUtf8(relative);
  }
  std::string Text(const std::string& relative = "") const {
    return Utf8FromPath(relative.empty() ? path_ : *this / relative);
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps "\r\n" as given; the temporary stream closes at the end of this statement,
  // so the file can be read at once.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry below root, relative, '/'-separated, folders with a trailing '/'.
inline std::vector<std::string> Listing(const std::filesystem::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string text = Utf8FromPath(e.path().lexically_relative(root));
    for (char& c : text) {
      if (c == '\\') c = '/';
    }
    if (e.is_directory()) text += '/';
    entries.push_back(text);
  }
  // Directory iteration has no fixed order; sorting lets two trees be compared with ==.
  std::sort(entries.begin(), entries.end());
  return entries;
}

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

inline Outcome RunQuillspan(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = RunCommandLine(args);
  std::fflush(stdout);
  std::fflush(stderr);
  Outcome o{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return o;
}

}  // namespace quillspan::packer::test
