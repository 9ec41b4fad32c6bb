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

struct Expected {
  std::int32_t DataStart = 1000;
  std::uint8_t FormatVersion = 2;
  std::uint8_t WaitForProgram = 1;
  std::int64_t RequiredBytes = 4242;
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

const HeaderCase kHeaderCases[] = {
    {"as the packer writes it", [](StoredHeader&) {}, [](Expected&) {}},
    {"tag in capitals", [](StoredHeader& h) { h.TagText = "VERSION"; }, [](Expected&) {}},
    {"tag in mixed case", [](StoredHeader& h) { h.TagText = "VeRsIoN"; }, [](Expected&) {}},
    {"version 1 has no wait byte", [](StoredHeader& h) { h.FormatVersion = 1; },
     [](Expected& e) { e.FormatVersion = 1, e.WaitForProgram = 0; }},
    {"version 5 has no wait byte", [](StoredHeader& h) { h.FormatVersion = 5; },
     [](Expected& e) { e.FormatVersion = 5, e.WaitForProgram = 0; }},
    {"version 3 has the wait byte and 64-bit required bytes",
     [](StoredHeader& h) { h.FormatVersion = 3, h.RequiredBytes = 0x123456789ALL; },
     [](Expected& e) { e.FormatVersion = 3, e.RequiredBytes = 0x123456789ALL; }},
    {"version 3 with required bytes below 2 GiB",
     [](StoredHeader& h) { h.FormatVersion = 3, h.WaitForProgram = 0; },
     [](Expected& e) { e.FormatVersion = 3, e.WaitForProgram = 0; }},
    {"version 3 tag in capitals",
     [](StoredHeader& h) { h.FormatVersion = 3, h.TagText = "VERSION", h.RequiredBytes = 1LL << 32; },
     [](Expected& e) { e.FormatVersion = 3, e.RequiredBytes = 1LL << 32; }},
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
       e.FormatVersion = 0, e.WaitForProgram = 0, e.RequiredBytes = 7, e.LaunchName = "version";
     }},
    {"negative required bytes are kept as read", [](StoredHeader& h) { h.RequiredBytes = -1; },
     [](Expected& e) { e.RequiredBytes = -1; }},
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
    StoredHeader stored = BaseHeader();
    c.store(stored);
    Expected e;
    c.expect(e);
    // DataStart (1000) lies inside this payload, behind the longest header.
    const std::string file = test::RawPackage(kStub, stored, "", std::string(1000, 'p'));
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
      EXPECT_EQ(h.CatalogueStart,
                static_cast<std::int32_t>(kStub.size() + EncodeHeader(stored).size()));
      EXPECT_EQ(h.TrailerStart, static_cast<std::int64_t>(file.size() - 4));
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

const TruncatedCase kTruncatedCases[] = {
    {"empty file", ""},
    {"trailer of 3 bytes", std::string("\x01\x02\x03", 3)},
    {"header running into the trailer", "abcdefgh" + Int32Bytes(6)},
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

// Offsets that do not describe a package inside the file are refused before any reader
// relies on them.
TEST(PackageHeader, OffsetsOutsideThePackageAreRefused) {
  // A stub of 0x41 bytes, a header whose DataStart is given, then 40 bytes of payload.
  auto package = [](std::int32_t dataStart, std::int32_t headerOffset = 0x41) {
    StoredHeader h = BaseHeader();
    h.DataStart = dataStart;
    return std::string(0x41, 'S') + EncodeHeader(h) + std::string(40, 'p') +
           Int32Bytes(headerOffset);
  };
  const std::int32_t catalogueStart =
      0x41 + static_cast<std::int32_t>(EncodeHeader(BaseHeader()).size());
  const std::int32_t trailerStart = catalogueStart + 40;
  struct Row {
    const char* what;
    std::string file;
  };
  const Row rows[] = {
      {"trailer alone, pointing at itself", Int32Bytes(0)},
      {"header offset of 0", package(catalogueStart, 0)},
      {"header offset before the start", package(catalogueStart, -8)},
      {"trailer pointing at itself", package(catalogueStart, trailerStart)},
      {"trailer pointing past the end", package(catalogueStart, trailerStart + 400)},
      {"data start cut", "ab" + Int32Bytes(4)},
      {"data start inside the header", package(0x41 + 4)},
      {"data start one before the catalogue", package(catalogueStart - 1)},
      {"negative data start", package(-5)},
      {"data start at the trailer", package(trailerStart)},
      {"data start past the end", package(trailerStart + 100)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MemorySource source(row.file);
    PackageHeader h;
    EXPECT_THROW(ParsePackageHeader(source, h), PackageError);
  }
  // The bounds themselves are a package: an empty catalogue, a payload up to the trailer.
  for (std::int32_t dataStart : {catalogueStart, trailerStart - 1}) {
    const std::string file = package(dataStart);
    MemorySource source(file);
    PackageHeader h;
    ParsePackageHeader(source, h);
    EXPECT_EQ(h.DataStart, dataStart);
  }
}

// The headers of a PE32+ image of 0x400 bytes with one section whose raw data fills
// 0x200-0x400, as a stand-in for the stub; its security directory names a certificate
// table at `address` of `length` bytes.
constexpr std::size_t kPeStubSize = 0x400;
constexpr std::size_t kSecurityEntry = 0x58 + 112 + 4 * 8;

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string PeStub() {
  std::string pe(kPeStubSize, '\0');
  pe[0] = 'M', pe[1] = 'Z';
  PutU32(pe, 0x3C, 0x40);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  pe[0x44] = '\x64', pe[0x45] = '\x86';  // x86-64
  pe[0x46] = 1;                          // one section
  pe[0x54] = '\xF0';                     // SizeOfOptionalHeader: 240
  pe[0x58] = '\x0B', pe[0x59] = 2;       // PE32+
  PutU32(pe, 0x58 + 108, 16);            // NumberOfRvaAndSizes
  const std::size_t section = 0x58 + 0xF0;
  pe.replace(section, 5, ".text");
  PutU32(pe, section + 16, 0x200);  // SizeOfRawData
  PutU32(pe, section + 20, 0x200);  // PointerToRawData
  return pe;
}

// A package behind the PE stub, `padding` zero bytes as a signing tool adds them, then a
// certificate table named by the security directory.
std::string Signed(std::size_t padding, std::string_view afterTable = "") {
  StoredHeader h = BaseHeader();
  std::string bytes = AssemblePackage(PeStub(), h, "", Compress("payload"));
  bytes.append(padding, '\0');
  const std::string table("\x18\0\0\0\0\x02\x02\0certificate-bytes", 25);
  PutU32(bytes, kSecurityEntry, static_cast<std::uint32_t>(bytes.size()));
  PutU32(bytes, kSecurityEntry + 4, static_cast<std::uint32_t>(table.size()));
  return bytes + table + std::string(afterTable);
}

// A signed package ends where its certificate table begins, whether or not it was padded
// before it was signed; its trailer ends in zero bytes (HeaderOffset 0x400), which must not
// pass for the signing tool's padding.
TEST(PackageHeader, SignedPackageEndsWhereItsCertificateTableBegins) {
  const std::string unsignedPackage =
      AssemblePackage(PeStub(), BaseHeader(), "", Compress("payload"));
  for (std::size_t padding = 0; padding <= 7; ++padding) {
    SCOPED_TRACE(testing::Message() << padding << " bytes of padding");
    const std::string file = Signed(padding);
    MemorySource source(file);
    PackageHeader h;
    ParsePackageHeader(source, h);
    EXPECT_EQ(h.TrailerStart, static_cast<std::int64_t>(unsignedPackage.size() - 4));
    EXPECT_EQ(h.Title, "Meu pacote");
  }
  // Unsigned, the same image ends at the end of the file.
  MemorySource source(unsignedPackage);
  PackageHeader h;
  ParsePackageHeader(source, h);
  EXPECT_EQ(h.TrailerStart, static_cast<std::int64_t>(unsignedPackage.size() - 4));
}

TEST(PackageHeader, BytesBehindACertificateTableAreRefused) {
  const std::string good = Signed(0);
  std::string cut = good;
  cut.resize(cut.size() - 3);
  std::string longer = good;
  PutU32(longer, kSecurityEntry + 4, 4096);
  for (const auto& [what, file] :
       {std::pair<const char*, std::string>{"appended bytes", Signed(0, "appended")},
        {"one appended byte", Signed(3, std::string(1, '\0'))},
        {"table cut off", cut},
        {"table longer than the file", longer}}) {
    SCOPED_TRACE(what);
    MemorySource source(file);
    PackageHeader h;
    EXPECT_THROW(ParsePackageHeader(source, h), PackageError);
  }
}

// Headers that do not hold together say nothing about a signature: the file is read as
// unsigned, its trailer in its last four bytes.
TEST(PackageHeader, MalformedPeHeadersMeanUnsigned) {
  struct Row {
    const char* what;
    std::function<void(std::string&)> spoil;
  };
  const Row rows[] = {
      {"no MZ", [](std::string& b) { b[0] = 'X'; }},
      {"PE header past the end", [](std::string& b) { PutU32(b, 0x3C, 0x7FFFFFF0); }},
      {"PE header offset negative as signed", [](std::string& b) { PutU32(b, 0x3C, 0xFFFFFFFC); }},
      {"no PE signature", [](std::string& b) { b[0x41] = 'X'; }},
      {"unknown optional header", [](std::string& b) { b[0x58] = 0x0C; }},
      {"four directories only", [](std::string& b) { PutU32(b, 0x58 + 108, 4); }},
      {"optional header too short for the directory",
       [](std::string& b) { b[0x54] = static_cast<char>(112 + 4 * 8); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The security directory names the last 8 bytes; read as unsigned, they are part of
    // the package and its trailer is in the file's last 4 bytes.
    StoredHeader h = BaseHeader();
    std::string file = AssemblePackage(PeStub(), h, "", Compress("payload"));
    const std::size_t size = file.size();
    PutU32(file, kSecurityEntry, static_cast<std::uint32_t>(size - 8));
    PutU32(file, kSecurityEntry + 4, 8);
    row.spoil(file);
    MemorySource source(file);
    PackageHeader read;
    ParsePackageHeader(source, read);
    EXPECT_EQ(read.TrailerStart, static_cast<std::int64_t>(size - 4));
    EXPECT_EQ(read.Title, "Meu pacote");
  }
}

}  // namespace
}  // namespace quillspan
