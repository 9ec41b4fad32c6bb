#include <gtest/gtest.h>

#include "package/path_text.h"
#include "package/safe_names.h"

namespace quillspan {
namespace {

// UTF-8 to UTF-16 for the table's texts (all within the Basic Multilingual Plane): the
// stub judges decoded UTF-16, the packer UTF-8.
template <class Char>
std::basic_string<Char> Utf16(std::string_view utf8) {
  std::basic_string<Char> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += Char(b), i += 1;
    } else if (b < 0xE0) {
      out += Char(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F)), i += 2;
    } else {
      out += Char(((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F)), i += 3;
    }
  }
  return out;
}

constexpr auto F = CatalogueText::FileName;
constexpr auto P = CatalogueText::FolderPath;

// One rule for file names and folder paths, judged the same in UTF-8 and in UTF-16.
TEST(SafeNames, OneRuleForNamesAndPaths) {
  struct Row {
    std::string text;
    CatalogueText kind;
    bool safe;
  };
  const std::string longest(255, 'n'), tooLong(256, 'n');
  // 255 characters of two UTF-8 bytes each: 510 bytes, still 255 for Windows.
  std::string longestAccented;
  for (int i = 0; i < 255; ++i) longestAccented += "\xC3\xA7";
  const Row rows[] = {
      // Plain names, and what looks odd but is a name.
      {"setup.exe", F, true},
      {"leia.txt", F, true},
      {"a\xC3\xA7\xC3\xA3o.txt", F, true},
      {"..a", F, true},
      {"a..b", F, true},
      {"a b", F, true},
      {".config", F, true},
      {"PROGRA~1", F, true},  // a short-name form is a legal name
      {"nulo.txt", F, true},
      {"CONSOLE", F, true},
      {"COM10", F, true},
      {"LPT10", F, true},
      {"COM", F, true},
      {"xCON", F, true},
      {"COM\xC2\xB4", F, true},  // an acute accent is no digit
      {"CON_IN$", F, true},
      {longest, F, true},
      {longestAccented, F, true},
      // Empty, dots and blanks, trailing dot or blank.
      {"", F, false},
      {".", F, false},
      {"..", F, false},
      {"...", F, false},
      {".. ", F, false},
      {" ", F, false},
      {". .", F, false},
      {"ponto.", F, false},
      {"espa\xC3\xA7o ", F, false},
      // Separators, drives, streams.
      {"a\\b", F, false},
      {"a/b", F, false},
      {"\\a", F, false},
      {"..\\x.txt", F, false},
      {"c:a", F, false},
      {"C:", F, false},
      {"a.txt:stream", F, false},
      {"a:b", F, false},
      // Reserved and control characters.
      {std::string("a\0b", 3), F, false},
      {"a\tb", F, false},
      {"a\x1F", F, false},
      {"a*b", F, false},
      {"a?b", F, false},
      {"a|b", F, false},
      {"a<b", F, false},
      {"a>b", F, false},
      {"a\"b", F, false},
      // Devices, in any case, with an extension, trailing blanks or superscript digits.
      {"CON", F, false},
      {"con", F, false},
      {"PRN", F, false},
      {"aux", F, false},
      {"Nul", F, false},
      {"nul.txt", F, false},
      {"aux.tar.gz", F, false},
      {"CON .txt", F, false},
      {"CON  .txt", F, false},
      {"COM0", F, false},
      {"Com1", F, false},
      {"COM9.log", F, false},
      {"lpt0", F, false},
      {"lpt9.log", F, false},
      {"COM\xC2\xB9", F, false},
      {"com\xC2\xB2.txt", F, false},
      {"LPT\xC2\xB3", F, false},
      {"CONIN$", F, false},
      {"conout$.txt", F, false},
      {tooLong, F, false},
      // Folder paths: the root, levels, one trailing backslash.
      {"", P, true},
      {"a", P, true},
      {"a\\", P, true},
      {"a\\b\\c", P, true},
      {"a\\b\\c\\", P, true},
      {"a/b", P, true},
      {"..a\\b..c", P, true},
      {"Arquivos de Programas\\PROGRA~1\\nulo", P, true},
      {longest + "\\" + longest, P, true},
      // Empty levels.
      {"\\", P, false},
      {"a\\\\", P, false},
      {"a\\\\b", P, false},
      {"a//b", P, false},
      {"a/", P, false},
      // Parents and the current folder.
      {".", P, false},
      {".\\a", P, false},
      {"..", P, false},
      {"..\\", P, false},
      {".. \\x", P, false},
      {"a\\. .\\b", P, false},
      {"a\\..\\b", P, false},
      {"a\\..", P, false},
      {"a/../b", P, false},
      // Absolute, drive, share and device paths; streams.
      {"\\a", P, false},
      {"/a", P, false},
      {"\\\\server\\share", P, false},
      {"\\\\?\\C:\\a", P, false},
      {"\\??\\C:\\a", P, false},
      {"\\\\.\\pipe\\x", P, false},
      {"c:\\a", P, false},
      {"C:", P, false},
      {"c:a", P, false},
      {"a\\b:c", P, false},
      {"a:stream\\b", P, false},
      // Every level obeys the rule of names.
      {"a\\nul\\b", P, false},
      {"a\\CON .txt", P, false},
      {"COM\xC2\xB9\\a", P, false},
      {"a\\b.", P, false},
      {"a \\b", P, false},
      {"a\\b*", P, false},
      {std::string("a\\\0", 3), P, false},
      {"a\\" + tooLong, P, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.kind == F ? "name \"" : "path \"") << row.text << "\"");
    EXPECT_EQ(IsSafeCatalogueText<char>(row.text, row.kind), row.safe);
    EXPECT_EQ(IsSafeCatalogueText<wchar_t>(Utf16<wchar_t>(row.text), row.kind), row.safe);
    EXPECT_EQ(IsSafeCatalogueText<char16_t>(Utf16<char16_t>(row.text), row.kind), row.safe);
    if (row.kind == F) {
      EXPECT_EQ(IsSafeFileName<char>(row.text), row.safe);
      EXPECT_EQ(IsSafeFileName<wchar_t>(Utf16<wchar_t>(row.text)), row.safe);
    } else {
      EXPECT_EQ(IsSafeFolderPath<char>(row.text), row.safe);
      EXPECT_EQ(IsSafeFolderPath<wchar_t>(Utf16<wchar_t>(row.text)), row.safe);
    }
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
