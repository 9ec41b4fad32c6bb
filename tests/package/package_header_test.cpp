/*
 * Encodes headers of many shapes, parses them back and compares the fields, then checks that cut
 * files end in TruncatedPackageError. The good shapes are table rows that each change a common
 * base header and the matching expected values. The bad ones are raw bytes, since the writer would
 * not produce them. In both, the parser starts from the trailer, the last four bytes, which give
 * the header's offset.
 */
#include "package/package_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "package/errors.h"
#include "package/package_writer.h"
#include "test_support.h"

namespace quillspan {
namespace {

using test::ChunkedSource;
using test::Int32Bytes;
using test::kStub;

// The defaults are what BaseHeader must parse to, so a row states just its differences. Changing
// one of the two means changing the other.
struct Expected {
  std::int32_t DataStart = 1000;
  std::uint8_t FormatVersion = 2;
  std::uint8_t WaitForProgram = 1;
  std::int32_t RequiredBytes = 4242;
  std::string LaunchName = "setup.exe";
  bool ProgramFieldIsNono = false;
  std::string DefaultFolder = "Pasta\\";
  std::string Title = "Meu pacote";
};

StoredHeader BaseHeader() {
  StoredHeader h;
  h.DataStart = 1000;
  h.FormatVersion = 2;
  h.WaitForProgram = 1;
  h.RequiredBytes = 4242;
  h.Program = "setup.exe";
  // The parser drops the first character of this text, so "\\Pasta\\" is expected back as
  // "Pasta\\".
  h.DefaultFolder = "\\Pasta\\";
  h.Title = "Meu pacote";
  return h;
}

// One row: store alters the header to be written, and expect alters the values awaited from it. An
// empty lambda in expect says the change must make no difference.
struct HeaderCase {
  const char* what;
  std::function<void(StoredHeader&)> store;
  std::function<void(Expected&)> expect;
};

// The tag is a length byte of 7 and the word in any case. The wait byte follows for format version
// 2 alone; in the other rows it must read as 0, and taking it anyway would shift each later field
// by one byte.
const HeaderCase kHeaderCases[] = {
    {"as the packer writes it", [](StoredHeader&) {}, [](Expected&) {}},
    {"tag in capitals", [](StoredHeader& h) { h.TagText = "VERSION"; }, [](Expected&) {}},
    {"tag in mixed case", [](StoredHeader& h) { h.TagText = "VeRsIoN"; }, [](Expected&) {}},
    {"version 1 has no wait byte", [](StoredHeader& h) { h.FormatVersion = 1; },
     [](Expected& e) { e.FormatVersion = 1, e.WaitForProgram = 0; }},
    {"version 3 has no wait byte", [](StoredHeader& h) { h.FormatVersion = 3; },
     [](Expected& e) { e.FormatVersion = 3, e.WaitForProgram = 0; }},
    {"version 0 with the tag", [](StoredHeader& h) { h.FormatVersion = 0; },
     [](Expected& e) { e.FormatVersion = 0, e.WaitForProgram = 0; }},
    {"wait byte taken as read", [](StoredHeader& h) { h.WaitForProgram = 7; },
     [](Expected& e) { e.WaitForProgram = 7; }},
    {"untagged", [](StoredHeader& h) { h.Tagged = false; },
     [](Expected& e) { e.FormatVersion = 0, e.WaitForProgram = 0; }},
    {"untagged, required bytes beginning with the byte 7",
     [](StoredHeader& h) { h.Tagged = false, h.RequiredBytes = 0x0107; },
     [](Expected& e) { e.FormatVersion = 0, e.WaitForProgram = 0, e.RequiredBytes = 0x0107; }},
    {"untagged, required bytes of exactly 7",
     [](StoredHeader& h) { h.Tagged = false, h.RequiredBytes = 7, h.Program = "version"; },
     [](Expected& e) {
       // The number 7 is stored as 07 00 00 00, and the program text follows as 07 and "version".
       // The first 07 looks like the tag's length, but three zeros come next, so this must be
       // taken as untagged.
       e.FormatVersion = 0, e.WaitForProgram = 0, e.RequiredBytes = 7, e.LaunchName = "version";
     }},
    {"negative values are kept as read",
     [](StoredHeader& h) { h.DataStart = -5, h.RequiredBytes = -1; },
     [](Expected& e) { e.DataStart = -5, e.RequiredBytes = -1; }},
    {"nono names no program", [](StoredHeader& h) { h.Program = "nono"; },
     [](Expected& e) { e.LaunchName = "", e.ProgramFieldIsNono = true; }},
    {"NONO is a program name", [](StoredHeader& h) { h.Program = "NONO"; },
     [](Expected& e) { e.LaunchName = "NONO"; }},
    {"nono with a blank is a program name", [](StoredHeader& h) { h.Program = "nono "; },
     [](Expected& e) { e.LaunchName = "nono "; }},
    {"empty program field", [](StoredHeader& h) { h.Program = ""; },
     [](Expected& e) { e.LaunchName = ""; }},
    {"default folder without a leading backslash loses its first letter",
     [](StoredHeader& h) { h.DefaultFolder = "Pasta"; },
     [](Expected& e) { e.DefaultFolder = "asta"; }},
    {"one-character default folder", [](StoredHeader& h) { h.DefaultFolder = "\\"; },
     [](Expected& e) { e.DefaultFolder = ""; }},
    {"empty default folder", [](StoredHeader& h) { h.DefaultFolder = ""; },
     [](Expected& e) { e.DefaultFolder = ""; }},
    {"empty title", [](StoredHeader& h) { h.Title = ""; }, [](Expected& e) { e.Title = ""; }},
    {"longest texts", [](StoredHeader& h) { h.Title = std::string(255, 'T'); },
     [](Expected& e) { e.Title = std::string(255, 'T'); }},
};

// Every shape is read the same whether the source hands out everything at once or a
// byte at a time.
TEST(PackageHeader, ReadsEveryHeaderShape) {
  for (const HeaderCase& c : kHeaderCases) {
    // Each row starts from a fresh base, so no change carries over to the next.
    StoredHeader stored = BaseHeader();
    c.store(stored);
    Expected e;
    c.expect(e);
    // Catalogue and payload stay empty: the parser does not need them, nor a DataStart that lies
    // inside the file.
    const std::string file = test::RawPackage(kStub, stored, "", "");
    // A step of 3 splits the four-byte numbers unevenly, which neither whole reads nor single
    // bytes do.
    for (std::size_t step : {std::size_t(1 << 20), std::size_t(1), std::size_t(3)}) {
      SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(step));
      ChunkedSource source(file, step);
      PackageHeader h;
      ParsePackageHeader(source, h);
      EXPECT_EQ(h.DataStart, e.DataStart);
      EXPECT_EQ(h.FormatVersion, e.FormatVersion);
      EXPECT_EQ(h.WaitForProgram, e.WaitForProgram);
      EXPECT_EQ(h.RequiredBytes, e.RequiredBytes);
      EXPECT_EQ(h.LaunchName, e.LaunchName);
      EXPECT_EQ(h.ProgramFieldIsNono, e.ProgramFieldIsNono);
      EXPECT_EQ(h.DefaultFolder, e.DefaultFolder);
      EXPECT_EQ(h.Title, e.Title);
      // This is the offset just behind the header, worked out from where parsing ended. It does
      // not depend on DataStart, which is -5 in one row.
      EXPECT_EQ(h.CatalogueStart,
                static_cast<std::int32_t>(kStub.size() + EncodeHeader(stored).size()));
    }
  }
}

TEST(PackageHeader, TaggedHeaderHasTheDocumentedSize) {
  StoredHeader h;
  h.Program = std::string(9, 'p');
  h.DefaultFolder = std::string(12, 'd');
  h.Title = std::string(30, 't');
  // 4 for DataStart, 8 for the tag with its length, 1 for the version, 1 for the wait byte, 4 for
  // the required bytes, then 10, 13 and 31 for the texts with their length bytes: 72.
  EXPECT_EQ(EncodeHeader(h).size(), 72u);
}

// A file that ends inside the trailer or the header: short reads are errors, never
// undefined fields or a loop. The trailer's own bytes follow a cut header and are read as
// its next fields, so Behind() puts the header behind a stub of 0x41 bytes: a text length
// taken from the trailer then asks for more bytes than the file has.
struct TruncatedCase {
  const char* what;
  // A std::string rather than a C string, because the bytes contain zeros.
  std::string file;
};

std::string Behind(const std::string& header) {
  // The stub is 65 bytes long and the trailer holds 65, so it points exactly at the header.
  return std::string(0x41, 'S') + header + Int32Bytes(0x41);
}

// In "program text cut" the length byte asks for 9 characters while 3 and the 4 trailer bytes
// remain. In the default folder row the trailer's 0x41 is taken as the length, so 65 characters
// are asked of the 3 bytes left. "ab" is a separate literal in the last row because both letters
// are hex digits and would join the escape before them.
const TruncatedCase kTruncatedCases[] = {
    {"empty file", ""},
    {"trailer of 3 bytes", std::string("\x01\x02\x03", 3)},
    {"trailer alone, pointing at itself", Int32Bytes(0)},
    {"trailer pointing past the end", "abcdefgh" + Int32Bytes(400)},
    {"trailer pointing before the start", "abcdefgh" + Int32Bytes(-8)},
    {"data start cut", "ab" + Int32Bytes(4)},
    {"version byte followed by the end", Behind(Int32Bytes(100) + "\x07"
                                                                  "version")},
    {"required bytes run into the end", Behind(Int32Bytes(100) + "\x07"
                                                                 "VERSION\x02\x01")},
    {"program text cut", Behind(Int32Bytes(100) + Int32Bytes(5) + "\x09set")},
    {"default folder length missing",
     Behind(Int32Bytes(100) + Int32Bytes(5) + std::string(1, '\0'))},
    {"title cut", Behind(Int32Bytes(100) + Int32Bytes(5) + std::string("\x00\x00\xC8", 3) + "ab")},
};

TEST(PackageHeader, CutOffTrailerOrHeaderIsTruncated) {
  for (const TruncatedCase& c : kTruncatedCases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.file);
    PackageHeader h;
    EXPECT_THROW(ParsePackageHeader(source, h), TruncatedPackageError);
  }
}

// Fields are stored one by one as they are read, so a caller that catches the error can still use
// the earlier ones.
TEST(PackageHeader, FieldsReadBeforeAFailureKeepTheirValues) {
  const std::string file = Behind(Int32Bytes(100) + Int32Bytes(5) + "\x09set");
  MemorySource source(file);
  PackageHeader h;
  EXPECT_THROW(ParsePackageHeader(source, h), TruncatedPackageError);
  EXPECT_EQ(h.DataStart, 100);
  EXPECT_EQ(h.RequiredBytes, 5);
  // The text is assigned once it is complete; the "set" that was there is not kept.
  EXPECT_EQ(h.LaunchName, "");
  EXPECT_EQ(h.Title, "");
}

}  // namespace
}  // namespace quillspan
