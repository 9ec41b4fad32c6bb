// The pieces behind the packer's translations: sentences with placeholders, the plural rule
// of a catalogue, and the reader of compiled catalogues that the Windows build uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packer/i18n/mo_catalogue.h"
#include "packer/i18n/plural_rule.h"
#include "packer/i18n/text_format.h"

namespace quillspan::packer {
namespace {

TEST(TextFormat, PlaceholdersTakeTheirValues) {
  struct Case {
    const char* pattern;
    std::vector<std::string> values;
    std::string expected;
  };
  // Numbered placeholders can reorder or repeat values, and positions count from 1, so %0$s stays
  // as text. Unknown conversions and a lone % at the end stay too, while a %s without a value
  // becomes empty: "a %s with" turns into "a  with", with two spaces.
  const Case cases[] = {
      {"%s of %s MB", {"1,5", "3,0"}, "1,5 of 3,0 MB"},
      {"%2$s before %1$s", {"a", "b"}, "b before a"},
      {"%1$s and %1$s", {"x"}, "x and x"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%d and %q stay", {"unused"}, "%d and %q stay"},
      {"a %s with no value", {}, "a  with no value"},
      {"ends in %", {}, "ends in %"},
      {"%0$s is no position", {"a"}, "%0$s is no position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The views point into c.values, which outlives them in this loop.
    std::vector<std::string_view> views(c.values.begin(), c.values.end());
    std::string result;
    // A braced list has its length fixed in the source, so each count needs its own call. The
    // default branch reads two views: a row with three values would have its third ignored.
    switch (views.size()) {
      case 0:
        result = FormatText(c.pattern, {});
        break;
      case 1:
        result = FormatText(c.pattern, {views[0]});
        break;
      default:
        result = FormatText(c.pattern, {views[0], views[1]});
    }
    EXPECT_EQ(result, c.expected);
  }
  // Format also takes numbers, signed ones included, and turns them into text itself.
  EXPECT_EQ(Format("%s: %s files, %s bytes", std::string("p.exe"), std::size_t{3}, -1),
            "p.exe: 3 files, -1 bytes");
}

TEST(PluralRule, EvaluatesTheRulesOfCatalogues) {
  struct Case {
    const char* expression;
    unsigned forms;
    // Pairs of a count n and the index of the form expected for it, starting at 0.
    std::vector<std::pair<std::uint64_t, unsigned>> formFor;
  };
  // In the Russian rule 112 gives n%10 = 2 and n%100 = 12: the first test fails, the second fails
  // because 12 is neither below 10 nor at least 20, so the form is 2. In the rule with "!", n = 2
  // makes !(1) zero, then 2 * 2 / 2 + 0 = 2 is above 1, which gives form 1. "n + 5" gives 5 for n
  // = 0, past the two forms, hence form 0.
  const Case cases[] = {
      {"(n > 1)", 2, {{0, 0}, {1, 0}, {2, 1}, {1000, 1}}},  // Brazilian Portuguese
      {"n != 1", 2, {{0, 1}, {1, 0}, {2, 1}}},              // English
      {"0", 1, {{0, 0}, {7, 0}}},
      // Russian: precedence of ?:, &&, ||, comparisons and % together.
      {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
       3,
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {112, 2}}},
      {"!(n - 1) ? 0 : n * 2 / 2 + 0 > 1 ? 1 : 0", 2, {{1, 0}, {2, 1}}},
      {"n / 0 + n % 0", 2, {{5, 0}}},  // a division by zero is no crash
      {"n + 5", 2, {{0, 0}}},          // a form past the last is taken as the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const auto rule = PluralRule::Parse(c.expression, c.forms);
    ASSERT_TRUE(rule);
    for (const auto& [n, form] : c.formFor) EXPECT_EQ(rule->FormFor(n), form) << "n = " << n;
  }
  // The whole text must form one expression: a valid start such as "n > 1" does not save the stray
  // parenthesis after it.
  for (const char* broken : {"", "n >", "(n > 1", "n > 1)", "x", "n >> 1", "n ? 1"}) {
    EXPECT_FALSE(PluralRule::Parse(broken, 2)) << broken;
  }
  // The rule must be found between other header lines, and reading must stop at its semicolon.
  const auto fromHeader = PluralRule::FromHeader(
      "Language: pt_BR\nPlural-Forms: nplurals=2; plural=(n > 1);\nX-Other: 1\n");
  ASSERT_TRUE(fromHeader);
  EXPECT_EQ(fromHeader->FormFor(2), 1u);
  EXPECT_FALSE(PluralRule::FromHeader("Language: pt_BR\n"));
}

// A .mo file as the gettext manual lays it out, in either byte order.
std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& entries,
                    bool bigEndian) {
  // The header and both tables go into bytes, the strings into texts; they are joined at the end,
  // when the tables are complete.
  std::string bytes;
  // Appends 32 bits in the chosen order: 28 becomes 1C 00 00 00 in little-endian and 00 00 00 1C
  // in big-endian.
  auto word = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes += static_cast<char>((value >> shift) & 0xFF);
    }
  };
  const auto count = static_cast<std::uint32_t>(entries.size());
  // The header is seven words, 28 bytes, and a table entry is two words, 8 bytes. With 4 entries
  // the originals start at 28, the translations at 60 and the strings at 92.
  const std::uint32_t originals = 28, translations = originals + 8 * count;
  std::uint32_t text = translations + 8 * count;
  // A reader tells the byte order from this magic number, so it is written through word like the
  // other fields.
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  // These two zeros say that the file has no hash table.
  word(0);
  word(0);
  std::string texts;
  // One pass writes the table of originals, the next that of translations, in the same order, so
  // equal positions belong together. Entries are not sorted here: callers pass them in ascending
  // order of the original, as the format requires.
  for (bool translated : {false, true}) {
    for (const auto& [original, translation] : entries) {
      const std::string& s = translated ? translation : original;
      // The length leaves out the closing NUL but counts a NUL inside the string, which separates
      // plural forms.
      word(static_cast<std::uint32_t>(s.size()));
      // Offsets count from the start of the file, and texts keeps growing across both passes.
      word(text + static_cast<std::uint32_t>(texts.size()));
      texts += s;
      texts += '\0';
    }
  }
  return bytes + texts;
}

TEST(MoCatalogue, ReadsBothByteOrders) {
  // The plural strings need explicit lengths, since a plain literal would end at the inner NUL: 7
  // + 1 + 8 = 16 and 10 + 1 + 11 = 22. The byte \4 separates a context from its text.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Plural-Forms: nplurals=2; plural=(n > 1);\n"},
      {std::string("%s file\0%s files", 16), std::string("%s arquivo\0%s arquivos", 22)},
      {"decimal point\4.", ","},
      {"yes", "sim"},
  };
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const auto catalogue = MoCatalogue::FromBytes(MoBytes(entries, bigEndian));
    ASSERT_TRUE(catalogue);
    EXPECT_STREQ(catalogue->Find("yes"), "sim");
    EXPECT_STREQ(catalogue->Find("decimal point\4."), ",");
    EXPECT_EQ(catalogue->Find("no"), nullptr);
    EXPECT_EQ(catalogue->Find(""), nullptr);  // the header is no translation
    // The singular alone is the key, although the stored original holds both forms. By the
    // header's rule n > 1, 0 and 1 take form 0 and 2 takes form 1.
    EXPECT_STREQ(catalogue->FindPlural("%s file", 0), "%s arquivo");
    EXPECT_STREQ(catalogue->FindPlural("%s file", 1), "%s arquivo");
    EXPECT_STREQ(catalogue->FindPlural("%s file", 2), "%s arquivos");
    EXPECT_EQ(catalogue->FindPlural("%s folder", 2), nullptr);
  }
}

TEST(MoCatalogue, RefusesWhatIsNoCatalogue) {
  // One entry makes 52 bytes: 28 of header, two tables of 8, then "yes" at 44 and "sim" at 48,
  // each with its NUL.
  const std::string good = MoBytes({{"yes", "sim"}}, false);
  std::string badMagic = good;
  // The first byte DE becomes DF, so the magic number matches in neither byte order.
  badMagic[0] ^= 1;
  std::string textOutside = good;
  textOutside[28 + 4] = '\x7F';  // the first original's offset, far past the end
  // 27 bytes are one short of a header. Cutting 3 from the end leaves 49, so the translation at 48
  // runs past the end.
  for (const std::string& bytes : {std::string(), std::string("MZ"), good.substr(0, 27), badMagic,
                                   textOutside, good.substr(0, good.size() - 3)}) {
    EXPECT_FALSE(MoCatalogue::FromBytes(bytes)) << bytes.size() << " bytes";
  }
  EXPECT_FALSE(MoCatalogue::Load("no-such-catalogue.mo"));
}

// A translation file is data from outside: a rule too deep or too long, or a catalogue that
// breaks any check, is refused whole (the texts then stay English), and never crashes.
TEST(HostileTranslations, DeepOrLongRulesAndBrokenCataloguesAreRefused) {
  const auto nested = [](int depth) {
    return std::string(depth, '(') + "n > 1" + std::string(depth, ')');
  };
  // Moderate nesting must still parse, so the refusals below are due to depth and not to
  // parentheses as such.
  EXPECT_TRUE(PluralRule::Parse(nested(10), 2));
  // This chain has no parentheses, so a limit on their depth alone would not stop it.
  std::string chain = "n";
  for (int i = 0; i < 1000000; ++i) chain += "+n";
  const struct {
    const char* what;
    std::string rule;
    unsigned forms;
  } rules[] = {
      {"1,000 parentheses deep", nested(1000), 2},
      {"10,000 parentheses deep", nested(10000), 2},
      {"a chain of a million additions", chain, 2},
      {"more forms than any language has", "n % 200", 101},
  };
  for (const auto& r : rules) EXPECT_FALSE(PluralRule::Parse(r.rule, r.forms)) << r.what;

  const std::string deepHeader = "Plural-Forms: nplurals=2; plural=" + nested(1000) + ";\n";
  const std::string good = MoBytes({{"yes", "sim"}}, false);
  std::string unterminated = good;
  // The file is now 51 bytes and "sim" still lies inside it, so a check of offset and length alone
  // would pass. The NUL matters because Find hands out C strings.
  unterminated.pop_back();  // the last translation loses its NUL inside the file
  const struct {
    const char* what;
    std::string bytes;
  } catalogues[] = {
      {"a plural rule that breaks the limits", MoBytes({{"", deepHeader}, {"yes", "sim"}}, false)},
      {"a rule that does not parse",
       MoBytes({{"", "Plural-Forms: nplurals=2; plural=n >;\n"}, {"yes", "sim"}}, false)},
      {"a text without its terminator", unterminated},
  };
  for (const auto& c : catalogues) EXPECT_FALSE(MoCatalogue::FromBytes(c.bytes)) << c.what;
}

// msgfmt's own output for po/pt_BR.po, as the build leaves it beside bin/.
TEST(MoCatalogue, ReadsTheBuiltPortugueseCatalogue) {
  // The path is fixed at compile time and the catalogue must be built before this test runs. The
  // expected texts are those of the translation, so a change to them there needs one here.
  const auto catalogue = MoCatalogue::Load(QUILLSPAN_PT_BR_CATALOGUE);
  ASSERT_TRUE(catalogue);
  EXPECT_STREQ(catalogue->Find("Exit status:"), "Estado de saída:");
  EXPECT_STREQ(catalogue->Find("decimal point\4."), ",");
  EXPECT_STREQ(catalogue->FindPlural("%s folder", 1), "%s pasta");
  EXPECT_STREQ(catalogue->FindPlural("%s folder", 3), "%s pastas");
  EXPECT_EQ(catalogue->Find("no such text"), nullptr);
}

}  // namespace
}  // namespace quillspan::packer
