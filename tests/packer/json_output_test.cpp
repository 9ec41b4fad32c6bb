// list --json and verify --json: valid JSON whatever the catalogue holds, the same fields in
// both, and verify's results for each file; pack --json: what was written.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "package/package_writer.h"
#include "packer/output/json_writer.h"
#include "packer/pack/embedded_stub.h"
#include "packer/platform/sha256.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

TEST(JsonWriter, EscapesWhatJsonRequiresAndRepairsBrokenUtf8) {
  const struct {
    const char* what;
    // A std::string with an explicit length keeps the NUL of the control character row, where a
    // plain C string would end.
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "setup.exe", "\"setup.exe\""},
      {"quotes and backslashes", "a \"b\" \\c\\", R"("a \"b\" \\c\\")"},
      {"control characters", std::string("\n\r\t\x01\x1f\0", 6), R"("\n\r\t\u0001\u001f\u0000")"},
      {"delete and non-ASCII pass as they are",
       "\x7f"
       "ação 日本 😀",
       "\"\x7f"
       "ação 日本 😀\""},
      {"lone continuation byte", "a\x80z", R"("a\ufffdz")"},
      {"lead byte at the end", "a\xc3", R"("a\ufffd")"},
      {"lead byte before ASCII",
       "\xc3"
       "a",
       R"("\ufffda")"},
      {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
      {"overlong three bytes", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
      {"surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"ANSI byte", "caf\xe9", R"("caf\ufffd")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonQuoted(c.text), c.quoted) << c.what;
  }
}

TEST(JsonWriter, NestsWithCommasAndIndentation) {
  std::string out;
  // The writer hands its text over in pieces, and the callback joins them in the order they come.
  JsonWriter json([&](std::string_view text) { out += text; });
  json.BeginObject();
  json.Field("a", std::int64_t{-1});
  // Key announces a name and the next value belongs to it, here an array. An empty array or object
  // stays on one line, while each value in a filled one gets a line of its own, two blanks deeper
  // per level.
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("list");
  json.BeginArray();
  json.Bool(true);
  json.Null();
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.EndObject();
  json.Finish();
  EXPECT_EQ(
      out,
      "{\n  \"a\": -1,\n  \"empty\": [],\n  \"list\": [\n    true,\n    null,\n    {}\n  ]\n}\n");
}

// The callers pass the sum of the file sizes in their catalogue, such as 1 + 2 + 3 = 6 for the
// awkward one. The default folder begins with a backslash here, and the listing shows it without.
StoredHeader Header(std::int32_t requiredBytes) {
  StoredHeader h;
  h.Title = "Diga \"ol\xe1\"\t\\ fim";  // 1252 for "á"; the packer passes a tab through
  h.DefaultFolder = "\\Pasta\\";
  h.Program = "sub\\setup.exe";
  h.WaitForProgram = 1;
  h.RequiredBytes = requiredBytes;
  return h;
}

// Names no packer would write but a package may hold: every one must come out as JSON.
const std::string kAwkwardCatalogue = EncodeFileRecord("a \"b\".txt", 1, 0x585D6DBD) +
                                      EncodeFolderRecord("s\xe3o paulo") +
                                      EncodeFileRecord(std::string("tab\there\x01\0", 10), 2, 0) +
                                      EncodeFileRecord("bad time", 3, 0x7FFFFFFF);

TEST(JsonOutput, ListEscapesEveryTextAndDecodesTheCodePage) {
  TempFolder temp;
  // The stub is the two bytes "MZ", which is why headerOffset is expected to be 2. The six bytes
  // of payload fill the three files in catalogue order.
  WriteBytes(temp / "p.exe",
             AssemblePackage("MZ", Header(6), kAwkwardCatalogue, Compress("abbccc")));
  const auto outcome = RunQuillspan({"list", temp.Text("p.exe"), "--json"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // 0x585D6DBD is 1482517949: the high half gives year 44 after 1980, month 2, day 29, and the low
  // half 13:45 and 29 steps of two seconds, so :58. 0x7FFFFFFF would be month 15, so its time is
  // null while dosTime still carries the raw number. Fragments that span two lines also fix the
  // order and indentation of their fields.
  for (const char* fragment : {
           R"("title": "Diga \"olá\"\t\\ fim")",
           R"("defaultFolder": "Pasta\\")",
           R"("program": "sub\\setup.exe")",
           R"("waitForProgram": true)",
           R"("requiredBytes": 6)",
           R"("formatVersion": 2)",
           R"("headerOffset": 2)",
           R"("folders": [
    "são paulo\\"
  ])",
           R"("name": "a \"b\".txt",)",
           R"("time": "2024-02-29T13:45:58",
      "dosTime": 1482517949)",
           R"("folder": "são paulo\\",
      "name": "tab\there\u0001\u0000",)",
           R"("name": "bad time",)",
           R"("time": null,
      "dosTime": 2147483647)",
       }) {
    EXPECT_NE(outcome.out.find(fragment), std::string::npos) << fragment << "\n" << outcome.out;
  }
}

// A byte that means nothing in the code page is shown escaped, as the text listing shows it.
TEST(JsonOutput, UndecodableBytesAreShownEscaped) {
  TempFolder temp;
  WriteBytes(temp / "p.exe",
             AssemblePackage("MZ", Header(1), EncodeFileRecord("a\xFF", 1, 0), Compress("x")));
  // Code page 65001 is UTF-8, where the byte FF can never occur. It is shown as the four
  // characters \xFF, and JSON then doubles the backslash.
  const auto outcome = RunQuillspan({"list", "--json", "--codepage", "65001", temp.Text("p.exe")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(R"("name": "a\\xFF",)"), std::string::npos) << outcome.out;
}

TEST(JsonOutput, VerifyGivesEachFileItsResult) {
  TempFolder temp;
  const std::string catalogue = EncodeFileRecord("um", 3, 0) + EncodeFolderRecord("d") +
                                EncodeFileRecord("dois", 3000, 0) + EncodeFileRecord("tres", 3, 0);
  const std::string bodies = "111" + std::string(3000, '2') + "333";
  const std::string payload = Compress(bodies, 0);  // stored: a cut lands inside "dois"
  WriteBytes(temp / "ok.exe", AssemblePackage("MZ", Header(3006), catalogue, payload));
  // Stored data keeps its bytes as they are behind a short framing, so the first 1000 bytes of the
  // payload hold all of "um" and about a third of "dois". The trailer is added after the cut, so
  // the package is still found and its catalogue read.
  WriteBytes(temp / "cut.exe",
             AssemblePackage("MZ", Header(3006), catalogue, payload.substr(0, 1000)));

  const auto ok = RunQuillspan({"verify", "--json", temp.Text("ok.exe")});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  EXPECT_NE(ok.out.find(R"("name": "tres",)"), std::string::npos) << ok.out;
  std::size_t oks = 0;
  // Counts the occurrences. The ++at steps past the start of the one just found, without which
  // find would return the same place for ever.
  for (std::size_t at = 0; (at = ok.out.find(R"("result": "ok")", at)) != std::string::npos; ++at)
    ++oks;
  EXPECT_EQ(oks, 4u) << ok.out;  // three files and the package
  EXPECT_TRUE(ok.out.ends_with("\"result\": \"ok\"\n}\n")) << ok.out;

  // No file is "ok" unless the check value at the end was right: the one before the
  // damage is only "unverified", the one it is in "damaged", the ones after "not read".
  const auto cut = RunQuillspan({"verify", "--json", temp.Text("cut.exe")});
  EXPECT_EQ(cut.exitCode, 1);
  // The message as it stands inside the JSON text, with its quotes and backslash escaped. On
  // stderr the same words appear with plain quotes and a single backslash.
  const std::string error = "the compressed data ends before the end of \\\"d\\\\dois\\\"";
  EXPECT_NE(cut.err.find("ends before the end of \"d\\dois\""), std::string::npos) << cut.err;
  EXPECT_EQ(cut.out.find(R"("result": "ok")"), std::string::npos) << cut.out;
  // Of the three files only "um" can give the "unverified" fragment, as the others are "damaged"
  // and "not read". In the last fragment the two blanks before "error" mark the package's own
  // result, because the fields of a file are indented by six.
  for (const std::string& fragment : {
           std::string(R"("name": "um",)") + "\n" + R"(      "size": 3,)",
           std::string(R"("dosTime": 0,)") + "\n" + R"(      "result": "unverified")",
           std::string(R"("name": "dois",)"),
           std::string(R"("result": "damaged",)") + "\n      \"error\": \"" + error + "\"",
           std::string(R"("name": "tres",)"),
           std::string(R"("result": "not read")"),
           std::string(R"(  "result": "error",)") + "\n  \"error\": \"" + error + "\"\n}\n",
       }) {
    EXPECT_NE(cut.out.find(fragment), std::string::npos) << fragment << "\n" << cut.out;
  }

  // A wrong check value: every body came out whole, and none of them is verified.
  std::string wrongCheck = AssemblePackage("MZ", Header(3006), catalogue, payload);
  // The last four bytes are the trailer, so the fifth from the end is the last byte of the zlib
  // check value. Flipping one bit there leaves every body intact and makes the check fail.
  wrongCheck[wrongCheck.size() - 5] ^= 0x01;
  WriteBytes(temp / "check.exe", wrongCheck);
  const auto check = RunQuillspan({"verify", "--json", temp.Text("check.exe")});
  EXPECT_EQ(check.exitCode, 1);
  std::size_t unverified = 0;
  for (std::size_t at = 0;
       (at = check.out.find(R"("result": "unverified")", at)) != std::string::npos; ++at)
    ++unverified;
  EXPECT_EQ(unverified, 3u) << check.out;
  EXPECT_EQ(check.out.find(R"("result": "ok")"), std::string::npos) << check.out;
  EXPECT_TRUE(check.out.find(R"(  "result": "error",)") != std::string::npos) << check.out;
}

// What cannot be read leaves stdout empty: a script never gets half a document.
TEST(JsonOutput, UnreadablePackagesPrintNoDocument) {
  TempFolder temp;
  WriteBytes(temp / "text.exe", "no package here\n");
  StoredHeader h;
  // The first 20 bytes are the stub and 18 bytes of header. The four bytes added behind them are a
  // trailer for a stub of 2 bytes, so the reader is sent to the right place and finds the header
  // cut short.
  WriteBytes(temp / "cut.exe",
             AssemblePackage("MZ", h, EncodeFileRecord("a", 1, 0), "x").substr(0, 20) +
                 std::string("\x02\0\0\0", 4));
  for (const char* command : {"list", "verify"}) {
    // "text.exe" ends in "ere" and a newline, which read as a trailer give an offset far beyond
    // the file. "missing.exe" is not created at all.
    for (const char* file : {"text.exe", "cut.exe", "missing.exe"}) {
      SCOPED_TRACE(std::string(command) + " " + file);
      const auto outcome = RunQuillspan({command, "--json", temp.Text(file)});
      EXPECT_NE(outcome.exitCode, 0);
      EXPECT_EQ(outcome.out, "");
      EXPECT_TRUE(outcome.err.starts_with("quillspan: ")) << outcome.err;
    }
  }
}

// The whole document, the time aside; names as list --json shows them, decoded from the
// code page, and nothing on stderr (no progress bar).
TEST(JsonOutput, PackDescribesWhatItWrote) {
  TempFolder temp;
  // The sizes add up to 5 + 0 + 3000 = 3005, the divisor of both ratios. "vazia" holds nothing but
  // still counts as a folder, which makes two with "sub".
  WriteBytes(temp / "in/b.txt", "hello");
  WriteBytes(temp / "in/a \xC3\xA7.txt", "");
  WriteBytes(temp / "in/sub/c.bin", std::string(3000, 'c'));
  std::filesystem::create_directories(temp / "in/vazia");
  const std::string output = temp.Text("p.exe");
  const auto outcome =
      RunQuillspan({"pack", temp.Text("in"), "-o", output, "--title", "t", "--json"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");

  const auto size = static_cast<long long>(std::filesystem::file_size(temp / "p.exe"));
  // The second ratio leaves the stub out, so it covers the header, catalogue, payload and trailer.
  // The size comes from the stub built into the packer, X86 being the one this command line gets.
  const auto stubSize = static_cast<long long>(EmbeddedStub(StubArchitecture::X86).size());
  char ratio[32], payloadRatio[32];
  std::snprintf(ratio, sizeof ratio, "%.4f", static_cast<double>(size) / 3005.0);
  std::snprintf(payloadRatio, sizeof payloadRatio, "%.4f",
                static_cast<double>(size - stubSize) / 3005.0);
  // The elapsed time differs from run to run, so its line is matched by form, with three decimals,
  // and taken out whole before the comparison.
  const std::regex seconds(R"(  "seconds": \d+\.\d{3},\n)");
  // Checked on its own because regex_replace leaves the text unchanged when nothing matches, and
  // the comparison alone would not tell that the field was absent.
  EXPECT_TRUE(std::regex_search(outcome.out, seconds)) << outcome.out;
  // The output path goes through JsonQuoted since it may hold backslashes on Windows. The root's
  // files come first, in order of name, and then those of "sub".
  const std::string expected = R"({
  "package": )" + JsonQuoted(output) +
                               R"(,
  "codePage": 1252,
  "language": "auto",
  "defaultFolder": "t\\",
  "defaultFolderFrom": "title",
  "fileCount": 3,
  "folderCount": 2,
  "folders": [
    "sub\\",
    "vazia\\"
  ],
  "files": [
    {
      "folder": "",
      "name": "a ç.txt",
      "size": 0
    },
    {
      "folder": "",
      "name": "b.txt",
      "size": 5
    },
    {
      "folder": "sub\\",
      "name": "c.bin",
      "size": 3000
    }
  ],
  "bytesIn": 3005,
  "bytesOut": )" + std::to_string(size) +
                               R"(,
  "stubBytes": )" + std::to_string(stubSize) +
                               R"(,
  "ratio": )" + ratio + R"(,
  "payloadRatio": )" + payloadRatio +
                               R"(,
  "sha256": ")" + *FileSha256(temp / "p.exe") +
                               R"("
}
)";
  // The texts are compared whole, so a new field, another order or a change of indentation in the
  // document has to be made here too.
  EXPECT_EQ(std::regex_replace(outcome.out, seconds, ""), expected);
}

TEST(JsonOutput, PackOfAnEmptyFolderHasNoRatio) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "in");
  // With no bytes in there is nothing to divide by, so both ratios are null, and the pack still
  // succeeds with empty lists.
  const auto outcome =
      RunQuillspan({"pack", temp.Text("in"), "-o", temp.Text("p.exe"), "--title", "t", "--json"});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  for (const char* fragment :
       {R"("fileCount": 0,)", R"("folders": [],)", R"("files": [],)", R"("bytesIn": 0,)",
        R"("ratio": null,)", R"("payloadRatio": null,)"}) {
    EXPECT_NE(outcome.out.find(fragment), std::string::npos) << fragment << "\n" << outcome.out;
  }
}

// A refused pack prints no document, only its reason, with the status of its kind.
TEST(JsonOutput, RefusedPackPrintsNoDocument) {
  TempFolder temp;
  WriteBytes(temp / "in/a.txt", "a");
  // One row for each status: 3 for an input folder that does not exist, 2 for an output placed
  // inside the folder being packed, and 4 for an output whose folder is missing.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"pack", temp.Text("missing"), "-o", temp.Text("p.exe"), "--title", "t", "--json"}, 3},
      {{"pack", temp.Text("in"), "-o", temp.Text("in/p.exe"), "--title", "t", "--json"}, 2},
      {{"pack", temp.Text("in"), "-o", temp.Text("no/such/folder/p.exe"), "--title", "t", "--json"},
       4},
  };
  for (const auto& c : cases) {
    // The fourth word is the output path, which is different in each row and so names the case.
    SCOPED_TRACE(c.args[3]);
    const auto outcome = RunQuillspan(c.args);
    EXPECT_EQ(outcome.exitCode, c.status) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("quillspan: ")) << outcome.err;
  }
}

}  // namespace
}  // namespace quillspan::packer
