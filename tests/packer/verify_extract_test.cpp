// verify finds every fault a package can carry; extract refuses catalogue paths that
// would leave the destination and reports damaged payloads.
#include <gtest/gtest.h>

#include <optional>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "package/package_writer.h"
#include "packer/pack/embedded_stub.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

// Kept apart so that a test can alter the records without the contents, or the other way round; a
// mismatch between them is itself a fault to be found.
struct Made {
  std::string catalogue;
  std::string bodies;
};

// A package with one folder "sub" and two files, as the packer would write it.
Made WellFormed() {
  // A file record belongs to the folder record before it, so b.txt is extracted as sub/b.txt and
  // a.txt stays at the top. The sizes match the bodies: 5 + 4097 = 4102 bytes.
  return {EncodeFileRecord("a.txt", 5, 0x585D6DBD) + EncodeFolderRecord("sub") +
              EncodeFileRecord("b.txt", 4097, 0x585D6DBD),
          "hello" + std::string(4097, 'b')};
}

// Level 0 makes zlib store the bodies uncompressed, so that a test can damage a chosen content
// byte. A negative required stands for the size of the bodies; 0 is a real value and is written as
// given.
std::string Assemble(const Made& m, int level = 9, std::int32_t required = -1) {
  StoredHeader h;
  h.Title = "t";
  h.RequiredBytes = required >= 0 ? required : static_cast<std::int32_t>(m.bodies.size());
  return AssemblePackage("MZ-stub", h, m.catalogue, Compress(m.bodies, level));
}

// Reads the payload's file offset from the header, which begins with it right behind the 7-byte
// stub. Only the two low bytes are read, so the result holds for offsets below 65536.
std::size_t DataStart(const std::string& package) {
  const std::size_t headerOffset = 7;  // after "MZ-stub"
  return static_cast<unsigned char>(package[headerOffset]) |
         (static_cast<unsigned char>(package[headerOffset + 1]) << 8);
}

TEST(Verify, AcceptsAWellFormedPackage) {
  TempFolder temp;
  WriteBytes(temp / "p.exe", Assemble(WellFormed()));
  const auto outcome = RunQuillspan({"verify", temp.Text("p.exe")});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("ok, 2 files, 1 folder, 4102 bytes"), std::string::npos)
      << outcome.out;
}

TEST(Verify, FindsEveryFault) {
  const std::string good = Assemble(WellFormed());
  const std::string stored = Assemble(WellFormed(), 0);
  const std::size_t dataStart = DataStart(good);
  struct Row {
    const char* what;
    std::string package;
    std::string reason;
  };
  std::vector<Row> rows;
  auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] ^= 0x20;
    return bytes;
  };
  // Six bytes in is behind the 2-byte zlib header, so the decoder starts normally and meets the
  // damage in the deflate data.
  rows.push_back(
      {"flipped byte in compressed data", flipped(good, dataStart + 6), "damaged compressed data"});
  // Stored data decodes either way: only the Adler-32 value can tell.
  rows.push_back({"flipped byte in stored data", flipped(stored, DataStart(stored) + 100),
                  "damaged compressed data"});
  // The trailer is the last 4 bytes, so size - 5 is the last byte of the Adler-32 value in front
  // of it.
  rows.push_back(
      {"flipped check value", flipped(good, good.size() - 5), "damaged compressed data"});
  // Drops the 46 bytes in front of the trailer. The trailer counts from the start of the file, so
  // it still finds the header and the fault shows in the payload.
  rows.push_back({"payload cut, trailer kept",
                  stored.substr(0, stored.size() - 50) + stored.substr(stored.size() - 4),
                  "ends before the end"});
  // Drops 2 bytes, half of the 4-byte check value: the contents decode in full but the stream is
  // not finished.
  rows.push_back({"check value cut, trailer kept",
                  good.substr(0, good.size() - 6) + good.substr(good.size() - 4),
                  "ends before its end"});
  // These plain cuts lose the trailer as well, so the last 4 bytes left are payload, catalogue or
  // stub bytes instead of a header offset.
  rows.push_back({"file cut inside the payload", good.substr(0, dataStart + 10), ""});
  rows.push_back({"file cut inside the catalogue", good.substr(0, dataStart - 3), ""});
  rows.push_back({"file cut to the stub", good.substr(0, 7), ""});
  // The stream is whole and the trailer still last, so the gap shows only when the end of the one
  // is compared with the start of the other.
  rows.push_back({"bytes between payload and trailer",
                  good.substr(0, good.size() - 4) + "JUNK" + good.substr(good.size() - 4),
                  "the trailer begins at"});
  rows.push_back({"required bytes disagree", Assemble(WellFormed(), 9, 4101), "space needed"});
  Made longer = WellFormed();
  longer.bodies += "extra";
  rows.push_back({"more data than the catalogue", Assemble(longer), "more bytes"});
  Made unsafe = WellFormed();
  unsafe.catalogue += EncodeFolderRecord("..\\fora");
  rows.push_back(
      {"catalogue path leaving the destination", Assemble(unsafe), "would leave the destination"});
  Made negative = WellFormed();
  negative.catalogue += EncodeFileRecord("n", -1, 0);
  rows.push_back({"negative size", Assemble(negative), "negative size"});
  // One more zero byte than the 7 that count as padding.
  rows.push_back(
      {"eight zero bytes between payload and trailer",
       good.substr(0, good.size() - 4) + std::string(8, '\0') + good.substr(good.size() - 4),
       "the trailer begins at"});
  // Short enough for padding but not all zero. The length is passed because the literal would
  // otherwise end at its first zero byte.
  rows.push_back(
      {"a zero and a one between payload and trailer",
       good.substr(0, good.size() - 4) + std::string("\0\1", 2) + good.substr(good.size() - 4),
       "the trailer begins at"});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    WriteBytes(temp / "p.exe", row.package);
    const auto outcome = RunQuillspan({"verify", temp.Text("p.exe")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find(row.reason), std::string::npos) << outcome.err;
  }
}

// Up to 7 zero bytes between the zlib stream and the trailer are the packer's padding.
TEST(Verify, AcceptsZeroPaddingBeforeTheTrailer) {
  const std::string good = Assemble(WellFormed());
  for (std::size_t padding = 1; padding <= 7; ++padding) {
    SCOPED_TRACE(padding);
    TempFolder temp;
    WriteBytes(temp / "p.exe", good.substr(0, good.size() - 4) + std::string(padding, '\0') +
                                   good.substr(good.size() - 4));
    const auto outcome = RunQuillspan({"verify", temp.Text("p.exe")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Extract must accept the padding too; the assertion stops the test before it reads a file
    // that was not written.
    ASSERT_EQ(RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")}).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "destino/sub/b.txt"), std::string(4097, 'b'));
  }
}

// Overwrites 4 bytes in place, lowest byte first; they must already exist, as the string is not
// lengthened. 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What a signing tool does to a package behind the real stub, without the cryptography:
// a certificate table appended and named by the PE security directory.
std::string WithCertificateTable(std::string package) {
  // The word at 0x3C gives the offset of the PE signature; 4 signature bytes and the 20-byte file
  // header come before the optional header.
  const std::size_t optional = GetU32(package, 0x3C) + 24;
  const bool pe32Plus = static_cast<unsigned char>(package[optional + 1]) == 2;
  // The data directories begin 96 or 112 bytes into the optional header, 8 bytes each, and the
  // security directory has index 4: offset 128 for PE32, 144 for PE32+.
  const std::size_t entry = optional + (pe32Plus ? 112 : 96) + 4 * 8;
  // An 8-byte certificate header with length 0x20, revision 0x0200 and type 2, then 24 filler
  // bytes: 32 in all, as the length says.
  const std::string table = std::string("\x20\0\0\0\0\x02\x02\0", 8) + std::string(24, 'c');
  // The security directory holds a file offset, not an RVA. The size is taken before the table is
  // appended, so it is where the table will start.
  PutU32(package, entry, static_cast<std::uint32_t>(package.size()));
  PutU32(package, entry + 4, static_cast<std::uint32_t>(table.size()));
  return package + table;
}

// Broken packages of every kind: each command that reads the broken part exits with 1 and
// says why; extract writes nothing outside its destination. List reads no payload, so
// faults there are verify's and extract's alone.
TEST(BrokenPackages, EveryCommandRefusesThemClearly) {
  const Made m = WellFormed();
  StoredHeader h;
  h.Title = "t";
  h.RequiredBytes = static_cast<std::int32_t>(m.bodies.size());
  const std::string good = Assemble(m);
  const std::size_t dataStart = DataStart(good);
  const std::size_t catalogueStart = dataStart - m.catalogue.size();
  auto withTrailer = [&](std::int32_t headerOffset) {
    std::string bytes = good;
    PutU32(bytes, bytes.size() - 4, static_cast<std::uint32_t>(headerOffset));
    return bytes;
  };
  auto withDataStart = [&](std::string bytes, std::size_t value) {
    PutU32(bytes, 7, static_cast<std::uint32_t>(value));
    return bytes;
  };
  // The catalogue's last record is cut by 4 bytes, and DataStart lies just before the trailer:
  // only the trailer's 4 bytes could complete the record.
  const std::string cutRecords = m.catalogue.substr(0, m.catalogue.size() - 4);
  std::string cutCatalogue = AssemblePackage("MZ-stub", h, cutRecords, "");
  cutCatalogue = withDataStart(cutCatalogue, cutCatalogue.size() - 5);
  Made negative = m;
  negative.catalogue += EncodeFileRecord("n", -7, 0);
  Made overflow;
  overflow.catalogue = EncodeFileRecord("a", 0x7FFFFFF0, 0) + EncodeFileRecord("b", 0x7FFFFFF0, 0);
  overflow.bodies = "x";
  const std::string payload = Compress(m.bodies);
  std::string wrongCheck = good;
  wrongCheck[wrongCheck.size() - 5] ^= 0x01;
  Made more = m;
  more.bodies += "more";
  const std::string realStub(EmbeddedStub(StubArchitecture::X86));
  const std::string signedPackage =
      WithCertificateTable(AssemblePackage(realStub, h, m.catalogue, payload));

  struct Row {
    const char* what;
    std::string package;
    std::string reason;         // every command that reads the broken part
    std::string extractReason;  // extract's own wording, when it has one
    bool listSeesIt = true;
  };
  const Row rows[] = {
      // Behind a stand-in stub, nothing but the trailer could mark these as packages.
      {"trailer pointing past the end", withTrailer(static_cast<std::int32_t>(good.size() + 10)),
       "is not a Quillspan package", ""},
      {"header offset of 0", withTrailer(0), "is not a Quillspan package", ""},
      {"header offset negative", withTrailer(-1), "is not a Quillspan package", ""},
      {"data start before the catalogue start", withDataStart(good, catalogueStart - 1),
       "its header does not fit the length of the file", ""},
      {"data start behind the trailer", withDataStart(good, good.size() + 100),
       "its header does not fit the length of the file", ""},
      {"catalogue cut off by the trailer", cutCatalogue,
       "is damaged or incomplete: it ends in the middle of its list of files", ""},
      {"negative size", Assemble(negative), "negative size", ""},
      {"sizes adding up past 32 bits", Assemble(overflow, 9, 0), "2 GiB", ""},
      {"payload cut",
       AssemblePackage("MZ-stub", h, m.catalogue, payload.substr(0, payload.size() / 2)),
       "ends before the end", "cut off", false},
      {"wrong check value", wrongCheck, "damaged compressed data", "damaged", false},
      {"more data than the catalogue claims", Assemble(more), "more bytes", "more data", false},
      {"signed package with bytes appended", signedPackage + "appended", "certificate table", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    WriteBytes(temp / "p.exe", row.package);
    const auto list = RunQuillspan({"list", temp.Text("p.exe")});
    if (row.listSeesIt) {
      EXPECT_EQ(list.exitCode, 1);
      EXPECT_NE(list.err.find(row.reason), std::string::npos) << list.err;
      EXPECT_NE(list.err.find(temp.Text("p.exe")), std::string::npos) << list.err;
    } else {
      EXPECT_EQ(list.exitCode, 0) << list.err;
    }
    const auto verify = RunQuillspan({"verify", temp.Text("p.exe")});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_NE(verify.err.find(row.reason), std::string::npos) << verify.err;
    EXPECT_NE(verify.err.find(temp.Text("p.exe")), std::string::npos) << verify.err;
    const auto extract = RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")});
    EXPECT_EQ(extract.exitCode, 1);
    const std::string& extractReason = row.extractReason.empty() ? row.reason : row.extractReason;
    EXPECT_NE(extract.err.find(extractReason), std::string::npos) << extract.err;
    EXPECT_NE(extract.err.find(temp.Text("p.exe")), std::string::npos) << extract.err;
    for (const std::string& entry : test::Listing(temp.path())) {
      EXPECT_TRUE(entry == "p.exe" || entry.starts_with("destino/")) << entry;
    }
  }

  // The same package, signed and nothing appended, is whole.
  TempFolder temp;
  WriteBytes(temp / "p.exe", signedPackage);
  const auto verify = RunQuillspan({"verify", temp.Text("p.exe")});
  EXPECT_EQ(verify.exitCode, 0) << verify.err;
}

#ifdef __linux__
// The peak memory of one command that succeeds, in KB above what this process had.
std::optional<long> PeakMemoryAbove(const std::vector<std::string>& args) {
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(3);
    _exit(RunCommandLine(args));
  }
  int status = 0;
  rusage used{};
  if (wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return used.ru_maxrss - self.ru_maxrss;
}

// A catalogue of 2 million 2-byte folder records: list walks it and keeps none of them, so
// its memory does not grow with the number of records (held in lists, they took ~110 MB).
TEST(List, MemoryDoesNotGrowWithTheCatalogue) {
  TempFolder temp;
  {
    StoredHeader h;
    h.Title = "t";
    std::string records;
    for (int i = 0; i < 2000000; ++i) records += EncodeFolderRecord("");
    WriteBytes(temp / "p.exe", AssemblePackage("MZ-stub", h, records, Compress("")));
  }
  const std::optional<long> above = PeakMemoryAbove({"list", temp.Text("p.exe")});
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(*above, 24 * 1024) << "KB";
}

// A million empty files in 10,000 folders: verify walks the catalogue for each of its checks
// and keeps the folders' names alone (held in lists, the files took ~70 MB).
TEST(Verify, MemoryDoesNotGrowWithTheFiles) {
  TempFolder temp;
  {
    StoredHeader h;
    h.Title = "t";
    h.RequiredBytes = 0;
    std::string records;
    for (int folder = 0; folder < 10000; ++folder) {
      records += EncodeFolderRecord("p" + std::to_string(folder % 50) + "\\m" +
                                    std::to_string(folder));
      for (int file = 0; file < 100; ++file)
        records += EncodeFileRecord("f" + std::to_string(file) + ".js", 0, 0x585D6DBD);
    }
    WriteBytes(temp / "p.exe", AssemblePackage("MZ-stub", h, records, Compress("")));
  }
  const std::optional<long> above = PeakMemoryAbove({"verify", temp.Text("p.exe")});
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(*above, 24 * 1024) << "KB";
}
#endif

// Cuts at 0, 3, 6 and so on below the full size, so at least one byte is missing each time; size 0
// is an empty file.
TEST(Verify, EveryCutOfAPackageIsAnError) {
  const std::string good = Assemble(WellFormed());
  TempFolder temp;
  for (std::size_t size = 0; size < good.size(); size += 3) {
    WriteBytes(temp / "p.exe", good.substr(0, size));
    EXPECT_EQ(RunQuillspan({"verify", temp.Text("p.exe")}).exitCode, 1) << size;
  }
}

// Hand-made catalogues that try to leave the destination: nothing is written anywhere.
TEST(Extract, RefusesPathsLeavingTheDestination) {
  struct Row {
    const char* what;
    std::string catalogue;
  };
  const std::string body = EncodeFileRecord("x.txt", 1, 0);
  // Slashes and backslashes both count as separators, whatever the platform. In a\..\..\fora the
  // depth goes 1, 0, -1, so a path that starts inside still leaves. The last row puts good records
  // first: they must not be written either, so the paths have to be checked before the first
  // write.
  const Row rows[] = {
      {"parent folder", EncodeFolderRecord("..") + body},
      {"parent folder with backslash", EncodeFolderRecord("..\\") + body},
      {"parent inside a path", EncodeFolderRecord("a\\..\\..\\fora") + body},
      {"parent with slashes", EncodeFolderRecord("a/../../fora") + body},
      {"absolute path", EncodeFolderRecord("\\fora") + body},
      {"absolute with slash", EncodeFolderRecord("/tmp/fora") + body},
      {"drive letter", EncodeFolderRecord("C:\\fora") + body},
      {"drive-relative", EncodeFolderRecord("c:fora") + body},
      {"file name with parent", EncodeFileRecord("..\\x.txt", 1, 0)},
      {"file name with slash", EncodeFileRecord("../x.txt", 1, 0)},
      {"file name with a drive", EncodeFileRecord("c:x.txt", 1, 0)},
      {"file name of dots", EncodeFileRecord("..", 1, 0)},
      {"late bad record after good ones", EncodeFileRecord("ok.txt", 0, 0) +
                                              EncodeFolderRecord("ok") +
                                              EncodeFolderRecord("ok\\..\\..") + body},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    StoredHeader h;
    WriteBytes(temp / "p.exe", AssemblePackage("MZ", h, row.catalogue, Compress("x")));
    // Three levels that do not exist yet: a path climbing one or two levels would still land
    // inside the temporary folder, where the listing shows it.
    const auto destination = temp / "a" / "b" / "destino";
    const auto outcome = RunQuillspan({"extract", temp.Text("p.exe"), Utf8FromPath(destination)});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("would leave the destination"), std::string::npos) << outcome.err;
    EXPECT_EQ(test::Listing(temp.path()), std::vector<std::string>{"p.exe"});
  }
}

// Names Windows would take for one, and a file that is also a folder: refused by verify and
// by extract before anything is written (exit 1). In code page 932 a folder record that
// ends in a lone lead byte is no name at all, whatever backslash follows it later.
TEST(VerifyAndExtract, RefuseNamesThatCollideUpFront) {
  const std::string a = EncodeFileRecord("a.txt", 1, 0);
  const struct {
    const char* what;
    std::string catalogue;
    std::string message;
    std::string codePage = "1252";
  } rows[] = {
      {"a file twice", a + a, "names \"a.txt\" twice"},
      {"a folder twice", EncodeFolderRecord("d") + a + EncodeFolderRecord("d\\"),
       "names \"d\" twice"},
      {"the root again", a + EncodeFolderRecord(""), "names \"\\\" twice"},
      {"names differing in case", a + EncodeFileRecord("A.TXT", 1, 0),
       "\"a.txt\" and \"A.TXT\", which differ only in upper and lower case"},
      {"folders differing in case",
       EncodeFolderRecord("Dados\\x") + a + EncodeFolderRecord("dados"),
       "differ only in upper and lower case"},
      {"a file that is a folder", a + EncodeFolderRecord("a.txt") + a,
       "\"a.txt\" both as a file and as a folder"},
      {"a file on the way to a folder", a + EncodeFolderRecord("A.txt\\sub") + a,
       "both as a file and as a folder"},
      {"a lone lead byte", EncodeFolderRecord("pasta\x81") + a, "does not exist in code page 932",
       "932"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    StoredHeader h;
    h.RequiredBytes = 0;
    WriteBytes(temp / "p.exe", AssemblePackage("MZ", h, row.catalogue, Compress("xxxx")));
    for (const char* command : {"verify", "extract"}) {
      std::vector<std::string> args = {command, temp.Text("p.exe")};
      if (std::string(command) == "extract") args.push_back(temp.Text("destino"));
      args.insert(args.end(), {"--codepage", row.codePage});
      const auto outcome = RunQuillspan(args);
      EXPECT_EQ(outcome.exitCode, 1) << command << ": " << outcome.err;
      EXPECT_NE(outcome.err.find(row.message), std::string::npos) << command << ": " << outcome.err;
      EXPECT_EQ(test::Listing(temp.path()), std::vector<std::string>{"p.exe"}) << command;
    }
  }
}

// What only looks like a collision is no fault: one file name in two folders, a folder
// named by a record after a deeper one made it, a file named like a folder of another
// folder, and names that differ only in case in different folders.
TEST(VerifyAndExtract, AcceptNamesThatOnlyLookAlike) {
  const std::string a = EncodeFileRecord("a.txt", 1, 0);
  const struct {
    const char* what;
    std::string catalogue;
    std::size_t files;
  } rows[] = {
      {"one name in two folders",
       a + EncodeFolderRecord("d") + a + EncodeFolderRecord("d\\e") + a, 3},
      {"a folder named after a deeper one",
       EncodeFolderRecord("d\\e") + a + EncodeFolderRecord("d") + a, 2},
      {"a file named like a folder elsewhere",
       EncodeFolderRecord("x\\a.txt") + a + EncodeFolderRecord("y") + a, 2},
      {"case differs across folders",
       EncodeFolderRecord("d") + a + EncodeFolderRecord("e") + EncodeFileRecord("A.TXT", 1, 0), 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    StoredHeader h;
    const std::string bodies(row.files, 'x');
    h.RequiredBytes = static_cast<std::int32_t>(bodies.size());
    WriteBytes(temp / "p.exe", AssemblePackage("MZ", h, row.catalogue, Compress(bodies)));
    const auto verify = RunQuillspan({"verify", temp.Text("p.exe")});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    const auto extract = RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")});
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
  }
}

// A damaged package changes nothing in the destination, even where the damage is found
// only after the last body, by the check value: the files already there keep their bytes,
// and no file of the package appears.
TEST(Extract, DamagedAndTruncatedPayloadsLeaveTheDestinationAsItWas) {
  struct Row {
    const char* what;
    std::string package;
    std::string message;
  };
  const std::string good = Assemble(WellFormed(), 0);
  std::string flipped = good;
  flipped[DataStart(good) + 100] ^= 0x20;
  std::string flippedInTheLast = good;
  flippedInTheLast[good.size() - 20] ^= 0x20;
  Made cut = WellFormed();
  StoredHeader h;
  const std::string payload = Compress(cut.bodies);
  const Row rows[] = {
      {"flipped stored byte", flipped, "damaged"},
      {"flipped byte in the last body", flippedInTheLast, "damaged"},
      {"payload cut",
       AssemblePackage("MZ", h, cut.catalogue, payload.substr(0, payload.size() / 2)), "cut off"},
      {"check value missing",
       AssemblePackage("MZ", h, cut.catalogue, payload.substr(0, payload.size() - 4)), "cut off"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder temp;
    WriteBytes(temp / "p.exe", row.package);
    WriteBytes(temp / "destino/a.txt", "the user's a.txt");
    WriteBytes(temp / "destino/sub/mine.txt", "mine");
    const std::vector<std::string> before = test::Listing(temp / "destino");
    // Replacing is allowed: the damage alone must keep the user's files.
    const auto outcome =
        RunQuillspan({"extract", "--overwrite", temp.Text("p.exe"), temp.Text("destino")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
    EXPECT_EQ(test::Listing(temp / "destino"), before);
    EXPECT_EQ(ReadBytes(temp / "destino/a.txt"), "the user's a.txt");

    // Into a folder that was not there: it is not there after.
    const auto fresh = RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("novo/destino")});
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(temp / "novo"));
  }
}

#ifndef _WIN32
// A link already in the destination must not carry a write outside it.
TEST(Extract, NeverWritesThroughALinkInTheDestination) {
  TempFolder temp;
  WriteBytes(temp / "p.exe", Assemble(WellFormed()));
  std::filesystem::create_directories(temp / "destino");
  std::filesystem::create_directories(temp / "fora");
  std::filesystem::create_directory_symlink(temp / "fora", temp / "destino/sub");
  const auto outcome = RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")});
  EXPECT_EQ(outcome.exitCode, 4);  // the destination cannot be written as asked
  EXPECT_NE(outcome.err.find("is a link"), std::string::npos) << outcome.err;
  EXPECT_TRUE(std::filesystem::is_empty(temp / "fora"));

  std::filesystem::remove(temp / "destino/sub");
  std::filesystem::create_symlink(temp / "fora/alvo.txt", temp / "destino/a.txt");
  EXPECT_EQ(RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")}).exitCode, 4);
  EXPECT_FALSE(std::filesystem::exists(temp / "fora/alvo.txt"));
}
#endif

#ifndef _WIN32
// The destination the user names may itself be a link to a folder.
TEST(Extract, ExtractsIntoADestinationThatIsALink) {
  TempFolder temp;
  WriteBytes(temp / "p.exe", Assemble(WellFormed()));
  std::filesystem::create_directories(temp / "real");
  std::filesystem::create_directory_symlink(temp / "real", temp / "destino");
  ASSERT_EQ(RunQuillspan({"extract", temp.Text("p.exe"), temp.Text("destino")}).exitCode, 0);
  EXPECT_EQ(ReadBytes(temp / "real/sub/b.txt"), std::string(4097, 'b'));
  EXPECT_EQ(test::Listing(temp / "real"), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
}
#endif

// A file already in the destination is the user's: extract refuses to touch it unless told
// (as unzip -n is safe), before anything is written; --overwrite replaces it and
// --skip-existing keeps it and extracts the rest.
TEST(Extract, ExistingFilesAreRefusedReplacedOrKeptAsAsked) {
  const struct {
    std::vector<std::string> options;
    int status;
    const char* a;             // a.txt afterwards
    bool bWritten;             // sub/b.txt extracted
    const char* message = "";  // part of stderr
    const char* said = "";     // part of stdout
  } rows[] = {
      {{}, 4, "the user's a.txt", false, "a.txt\" is already there: --overwrite"},
      {{"--overwrite"}, 0, "hello", true, "", " extracted to "},
      {{"--skip-existing"}, 0, "the user's a.txt", true, "", ", 1 existing file kept\n"},
      {{"--overwrite", "--skip-existing"}, 2, "the user's a.txt", false, "exclude each other"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options.empty() ? "no option" : row.options.back());
    TempFolder temp;
    WriteBytes(temp / "p.exe", Assemble(WellFormed()));
    WriteBytes(temp / "destino/a.txt", "the user's a.txt");
    std::vector<std::string> args = {"extract", temp.Text("p.exe"), temp.Text("destino")};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, row.status) << outcome.err;
    EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.out.find(row.said), std::string::npos) << outcome.out;
    EXPECT_EQ(ReadBytes(temp / "destino/a.txt"), row.a);
    EXPECT_EQ(std::filesystem::exists(temp / "destino/sub/b.txt"), row.bWritten);
    if (!row.bWritten) {
      EXPECT_EQ(test::Listing(temp / "destino"), std::vector<std::string>{"a.txt"});
    }
  }
}

}  // namespace
}  // namespace quillspan::packer
