#include <gtest/gtest.h>

#include "package/path_text.h"
#include "package/safe_names.h"

namespace quillspan {
namespace {

// Every rule holds for the stub's UTF-16 texts as for the packer's bytes.
template <class Char>
std::basic_string<Char> Widen(std::string_view s) {
  return std::basic_string<Char>(s.begin(), s.end());
}

TEST(SafeNames, FileNames) {
  struct Row {
    std::string_view name;
    bool safe;
  };
  const Row rows[] = {
      {"setup.exe", true},
      {"..a", true},
      {"a..", true},
      {"a b", true},
      {"", false},
      {"...", false},
      {".. ", false},
      {" ", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"\\a", false},
      {"c:a", false},
      {"a.txt:stream", false},
      {std::string_view("a\0b", 3), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(IsSafeFileName<char>(row.name), row.safe);
    EXPECT_EQ(IsSafeFileName<wchar_t>(Widen<wchar_t>(row.name)), row.safe);
  }
}

TEST(SafeNames, FolderPaths) {
  struct Row {
    std::string_view path;
    bool safe;
  };
  const Row rows[] = {
      {"", true},
      {"a", true},
      {"a\\", true},
      {"a\\b\\c", true},
      {"a/b", true},
      {"..a\\b..", true},
      {".\\a", false},
      {"..", false},
      {".. \\x", false},
      {"a\\. .\\b", false},
      {"..\\", false},
      {"a\\..\\b", false},
      {"a\\..", false},
      {"a/../b", false},
      {"\\a", false},
      {"/a", false},
      {"\\\\server\\s", false},
      {"c:\\a", false},
      {"c:a", false},
      {"a\\b:c", false},
      {std::string_view("a\\\0", 3), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path));
    EXPECT_EQ(IsSafeFolderPath<char>(row.path), row.safe);
    EXPECT_EQ(IsSafeFolderPath<wchar_t>(Widen<wchar_t>(row.path)), row.safe);
  }
}

TEST(PathText, JoinPathAndStripSlash) {
  struct Row {
    std::string folder, name, joined;
  };
  for (const Row& row :
       {Row{"", "a", ""}, Row{"", "", ""}, Row{"c:\\x", "a", "c:\\x\\a"},
        Row{"c:\\x\\", "a", "c:\\x\\a"}, Row{"x", "", "x\\"}, Row{"x\\", "", "x\\"}}) {
    EXPECT_EQ(JoinPath(row.folder, row.name), row.joined);
  }
  for (const auto& [path, stripped] :
       {std::pair<std::string, std::string>{"", ""}, {"a\\", "a"}, {"a\\\\", "a\\"}, {"a", "a"}}) {
    EXPECT_EQ(StripSlash(path), stripped);
  }
  EXPECT_EQ(JoinPath<wchar_t>(L"c:\\x", L"a"), L"c:\\x\\a");
  EXPECT_EQ(StripSlash<wchar_t>(L"c:\\"), L"c:");
}

}  // namespace
}  // namespace quillspan
