// The packer's small rules: code pages, case collisions, the 2 GiB limit,
// the command line, the progress line.
#include <gtest/gtest.h>

#include "packer/pack/folder_scan.h"
#include "packer/pack/package_builder.h"
#include "packer/pack/size_limits.h"
#include "packer/cli/command_line.h"
#include "packer/i18n/code_page.h"
#include "packer/i18n/packer_error.h"
#include "packer/output/progress_bar.h"
#include "packer/platform/case_key.h"

namespace quillspan::packer {
namespace {

// A text that a page cannot hold exactly, or input that is not valid UTF-8, must yield no value. A
// text that can be encoded must also decode back to the same UTF-8, which proves that nothing was
// lost.
TEST(CodePage, EncodesExactlyOrRefuses) {
  struct Row {
    unsigned page;
    std::string utf8;
    // std::nullopt means refused. It differs from a present but empty string, which is the right
    // result for the row with the empty text.
    std::optional<std::string> encoded;
  };
  // In page 1252 ç is E7 and ã is E3, one byte each where UTF-8 takes two. "Łódź" stands under two
  // pages: refused by 1252, encoded by 1250. Where a hex digit follows a hex escape the literal
  // needs care, because the escape would swallow it: hence the separate "b", and the d written as
  // \x64.
  const Row rows[] = {
      {1252, "leia.txt", "leia.txt"},
      {1252, "ação.txt", "a\xE7\xE3o.txt"},
      {1252, "€ – “x”", "\x80 \x96 \x93x\x94"},
      {1252, "", ""},
      {1252, "日本.txt", std::nullopt},
      // Best fit would turn these into plain letters; a name must never change silently.
      {1252, "ā", std::nullopt},
      {1252, "Łódź", std::nullopt},
      {1252, "\xC3", std::nullopt},  // cut UTF-8
      {1252,
       "a\xFF"
       "b",
       std::nullopt},  // not UTF-8 at all
      {1250, "Łódź", "\xA3\xF3\x64\x9F"},
      {932, "日本", "\x93\xFA\x96\x7B"},
      {65001, "ação 日本", "ação 日本"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.page << " " << row.utf8);
    CodePage page(row.page);
    EXPECT_EQ(page.Encode(row.utf8), row.encoded);
    // A refused row holds no bytes to decode, and dereferencing its empty optional would be
    // undefined.
    if (row.encoded) {
      EXPECT_EQ(page.Decode(*row.encoded), row.utf8);
    }
  }
}

TEST(CodePage, UnknownPageIsRefusedAndUndecodableBytesAreShownEscaped) {
  // The page number is checked on construction, before there is text to convert.
  EXPECT_THROW(CodePage(4242), PackerError);
  CodePage page(65001);
  EXPECT_EQ(page.Decode("a\xFF"), std::nullopt);
  // FF cannot occur in UTF-8, so Decode gives nothing, while the display form still gives text: an
  // "a" followed by the four characters \xFF.
  EXPECT_EQ(page.DecodeForDisplay("a\xFF"), "a\\xFF");
}

TEST(CaseKey, MatchesNamesWindowsTakesForOne) {
  // Keys are compared with each other and not with a literal, so the test leaves the form of a key
  // open.
  EXPECT_EQ(CaseKey("Leia.txt"), CaseKey("leia.TXT"));
  // Folding ASCII letters alone would fail here, since Ç and Ã must fold too. The next check keeps
  // accents significant: only case is ignored.
  EXPECT_EQ(CaseKey("AÇÃO.txt"), CaseKey("ação.txt"));
  EXPECT_NE(CaseKey("acao.txt"), CaseKey("ação.txt"));
  EXPECT_NE(CaseKey("a"), CaseKey("b"));
}

// Two gigabytes cannot be packed for real in a test; the decision is taken here.
TEST(SizeLimits, BodiesAndPackageStayBelowTwoGigabytes) {
  EXPECT_TRUE(FitsInPackage(0));
  // 0x7FFFFFFF (2,147,483,647) is the largest signed 32-bit value and still fits; one more does
  // not.
  EXPECT_TRUE(FitsInPackage(0x7FFFFFFF));
  EXPECT_FALSE(FitsInPackage(0x80000000LL));
  EXPECT_FALSE(FitsInPackage(-1));

  ScannedTree tree;
  // One empty folder entry is enough of a tree here, because totalBytes is set by hand and no file
  // of that size is needed.
  tree.folders.resize(1);
  tree.totalBytes = 0x7FFFFFFF;
  EXPECT_EQ(MakeHeader(tree, PackageTexts{}, 1000, 10).RequiredBytes, 0x7FFFFFFF);
  tree.totalBytes = 0x80000000LL;
  EXPECT_THROW(MakeHeader(tree, PackageTexts{}, 1000, 10), PackerError);
  // The header and catalogue alone may not push DataStart past the limit either.
  tree.totalBytes = 0;
  // With no body bytes, the sizes alone must cause the refusal: 0x7FFFFFF0 is 15 below the limit,
  // so 100 more passes it by 85.
  EXPECT_THROW(MakeHeader(tree, PackageTexts{}, 0x7FFFFFF0, 100), PackerError);
  EXPECT_THROW(CheckPackageSize(0x80000000LL), PackerError);
  EXPECT_NO_THROW(CheckPackageSize(0x7FFFFFFF));
}

TEST(CommandLine, ParsesEverySubcommand) {
  // std::get throws if the parser returns another alternative, so the kind of result is checked as
  // well. The arguments mix "--name value" with "--name=value", and --wait stands before another
  // option to show that it takes no value.
  const auto pack = std::get<PackOptions>(
      ParseCommandLine({"pack", "pasta", "-o", "saida.exe", "--title=Meu título", "--run",
                        "sub\\setup.exe", "--wait", "--default-folder", "Pasta", "--level", "0",
                        "--codepage=1250", "--stub", "s.exe", "--threads", "3", "--arch", "x64"}));
  EXPECT_EQ(pack.input, "pasta");
  EXPECT_EQ(pack.output, "saida.exe");
  EXPECT_EQ(pack.title, "Meu título");
  EXPECT_EQ(pack.run, "sub\\setup.exe");
  EXPECT_TRUE(pack.wait);
  EXPECT_EQ(pack.defaultFolder, "Pasta");
  EXPECT_EQ(pack.level, 0);
  EXPECT_EQ(pack.codePage, 1250u);
  EXPECT_EQ(pack.stub, "s.exe");
  EXPECT_EQ(pack.threads, 3u);
  EXPECT_EQ(pack.architecture, StubArchitecture::X64);

  // An empty title is accepted when it is given; leaving --title out is an error, as the next test
  // shows.
  const auto defaults =
      std::get<PackOptions>(ParseCommandLine({"pack", "d", "-o", "o", "--title", ""}));
  EXPECT_EQ(defaults.level, 9);
  EXPECT_EQ(defaults.codePage, 1252u);
  // Zero comes from the default alone: an explicit "--threads 0" is refused.
  EXPECT_EQ(defaults.threads, 0u);                          // one per core
  EXPECT_EQ(defaults.architecture, StubArchitecture::X86);  // runs on every Windows
  EXPECT_FALSE(defaults.run);
  EXPECT_FALSE(defaults.wait);
  EXPECT_EQ(defaults.title, "");

  EXPECT_EQ(std::get<ListOptions>(ParseCommandLine({"list", "p.exe"})).package, "p.exe");
  // An option may stand before the package name, so 932 must be taken as its value and not as the
  // package.
  EXPECT_EQ(
      std::get<VerifyOptions>(ParseCommandLine({"verify", "--codepage", "932", "p.exe"})).codePage,
      932u);
  const auto extract = std::get<ExtractOptions>(ParseCommandLine({"extract", "p.exe", "destino"}));
  EXPECT_EQ(extract.destination, "destino");

  for (const char* command : {"pack", "list", "verify", "extract"}) {
    // Help must win over the check for missing arguments: "pack" without input and output is
    // otherwise refused.
    const auto help = ParseCommandLine({command, "--help"});
    // The ASSERT ends the test here, before std::get could throw on another alternative.
    ASSERT_TRUE(std::holds_alternative<HelpRequest>(help)) << command;
    EXPECT_NE(std::get<HelpRequest>(help).text.find(std::string("quillspan ") + command),
              std::string::npos);
    // "help COMMAND" gives the same text as "COMMAND --help".
    const auto asked = ParseCommandLine({"help", command});
    ASSERT_TRUE(std::holds_alternative<HelpRequest>(asked)) << command;
    EXPECT_EQ(std::get<HelpRequest>(asked).text, std::get<HelpRequest>(help).text);
  }
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"--help"})));
  EXPECT_EQ(std::get<HelpRequest>(ParseCommandLine({"help"})).text,
            std::get<HelpRequest>(ParseCommandLine({"--help"})).text);
  // The version text travels in a HelpRequest too. QUILLSPAN_VERSION_TEXT must be a string
  // literal, as it is joined to its neighbours at compile time.
  for (const char* version : {"--version", "-V"}) {
    EXPECT_EQ(std::get<HelpRequest>(ParseCommandLine({version})).text,
              "quillspan " QUILLSPAN_VERSION_TEXT "\n");
  }
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  // The longer pack rows are complete except for one fault, so that a refusal can be traced to it.
  // For example, "--wait" is refused here because "--run" is missing; the test above accepts the
  // two together.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"compress", "x"},
      {"help", "compress"},
      {"help", "pack", "list"},
      {"pack"},
      {"pack", "d", "--title", "t"},
      {"pack", "d", "-o", "o"},
      {"pack", "d", "e", "-o", "o", "--title", "t"},
      {"pack", "d", "-o", "o", "--title", "t", "--level", "10"},
      {"pack", "d", "-o", "o", "--title", "t", "--level", "x"},
      {"pack", "d", "-o", "o", "--title", "t", "--codepage", "0"},
      {"pack", "d", "-o", "o", "--title", "t", "--threads", "0"},
      {"pack", "d", "-o", "o", "--title", "t", "--wait"},
      {"pack", "d", "-o", "o", "--title", "t", "--run", ""},
      {"pack", "d", "-o", "o", "--title", "t", "--default-folder", ""},
      {"pack", "d", "-o", "o", "--title", "t", "--bogus"},
      {"pack", "d", "-o", "o", "--title"},
      {"list"},
      {"list", "a", "b"},
      {"extract", "p.exe"},
  };
  for (const auto& args : bad) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // Another exception type fails the test too: the refusal must be a UsageError.
    EXPECT_THROW(ParseCommandLine(args), UsageError) << joined;
  }
}

TEST(ProgressBar, LineShowsShareAndMegabytes) {
  // The bar is 30 columns wide and the percentage is padded to three, so the line keeps its length
  // from 0% to 100% for the same sizes.
  EXPECT_EQ(ProgressBar::Line("extracting", 0, 4 << 20),
            "extracting [                              ]   0%  0.0 of 4.0 MiB");
  // 3 of 4 MiB is 75%, or 22.5 columns; the half column is dropped, which leaves 22 marks and 8
  // spaces.
  EXPECT_EQ(ProgressBar::Line("extracting", 3 << 20, 4 << 20),
            "extracting [######################        ]  75%  3.0 of 4.0 MiB");
  // A total of zero counts as complete, so the share needs no division by zero.
  EXPECT_EQ(ProgressBar::Line("x", 0, 0),
            "x [##############################] 100%  0.0 of 0.0 MiB");
}

}  // namespace
}  // namespace quillspan::packer
