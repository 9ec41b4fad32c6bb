// Packing a made folder and reading it back: with the format library, list, verify and
// extract.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "package/catalogue.h"
#include "package/dos_time.h"
#include "package/zlib_reader.h"
#include "packer/pack/embedded_stub.h"
#include "packer/read/file_source.h"
#include "packer/pack/file_time.h"
#include "packer_test_support.h"
#include "pe/pe_image.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

std::string Pattern(std::size_t size) {
  std::string out(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return out;
}

// The input: nested folders, an empty folder, an empty file, a body one byte past the
// transfer chunk, a Portuguese name, odd-second modification times.
struct Sample {
  explicit Sample(const TempFolder& temp) : input(temp / "entrada") {
    files = {
        {"leia.txt", "Leia-me\r\n"},
        {"ação.txt", "Instalação"},
        {"vazio.dat", ""},
        {"sub/b.bin", Pattern(4097)},
        {"sub/deep/c.txt", std::string(100000, 'c')},
        {"sub/setup.exe", "MZ"},
    };
    const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 50);
    int n = 0;
    for (const auto& [name, bytes] : files) {
      const auto path = input / PathFromUtf8(name);
      WriteBytes(path, bytes);
      std::filesystem::last_write_time(path, base + std::chrono::seconds(1 + 3600 * n++));
    }
    std::filesystem::create_directories(input / "vazia");
  }
  std::filesystem::path input;
  std::vector<std::pair<std::string, std::string>> files;
};

std::vector<std::string> PackArgs(const std::filesystem::path& input,
                                  const std::filesystem::path& out) {
  // "./" names no folder, and a default folder may end in its separator: the package
  // stores "sub\\setup.exe" and "\\Quill\\" all the same.
  return {"pack",    Utf8FromPath(input),   "-o",     Utf8FromPath(out),
          "--title", "Instalação do Quill", "--run",  "./sub/setup.exe",
          "--wait",  "--default-folder",    "Quill\\"};
}

TEST(PackRoundTrip, PackageReadsBackAsTheFolder) {
  TempFolder temp;
  const Sample sample(temp);
  const auto package = temp / "pacote.exe";
  const auto packed = RunQuillspan(PackArgs(sample.input, package));
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  EXPECT_EQ(packed.err, "");  // no progress bar when stderr is not a terminal

  FileSource source(package);
  PackageHeader h;
  ParsePackageHeader(source, h);
  EXPECT_EQ(h.FormatVersion, 2);
  EXPECT_EQ(h.WaitForProgram, 1);
  EXPECT_EQ(h.Title, "Instala\xE7\xE3o do Quill");
  EXPECT_EQ(h.LaunchName, "sub\\setup.exe");
  EXPECT_EQ(h.DefaultFolder, "Quill\\");
  std::int64_t total = 0;
  for (const auto& f : sample.files) total += static_cast<std::int64_t>(f.second.size());
  EXPECT_EQ(h.RequiredBytes, total);

  Catalogue c;
  ASSERT_TRUE(ReadCatalogueRecords(source, h, c, {}));
  EXPECT_EQ(source.Position(), h.DataStart);
  // Root files first, then each folder before its sub-folders, everything by name.
  EXPECT_EQ(c.Folders, (std::vector<std::string>{"", "sub", "sub\\deep", "vazia"}));
  ASSERT_EQ(c.Files.size(), 4u);
  ASSERT_EQ(c.Files[0].Count(), 3u);
  EXPECT_EQ(c.Files[0].EntryName(0), "a\xE7\xE3o.txt");
  EXPECT_EQ(c.Files[0].EntryName(1), "leia.txt");
  EXPECT_EQ(c.Files[0].EntryName(2), "vazio.dat");
  EXPECT_EQ(c.Files[1].EntryName(0), "b.bin");
  EXPECT_EQ(c.Files[1].EntryName(1), "setup.exe");
  EXPECT_EQ(c.Files[2].EntryName(0), "c.txt");
  EXPECT_EQ(c.Files[3].Count(), 0u);

  // The bodies follow one another in record order.
  ZlibReader stream(source);
  auto body = [&](std::int64_t size) {
    std::string bytes;
    TransferBody(stream, size, [&](const void* d, std::size_t n) {
      bytes.append(static_cast<const char*>(d), n);
    });
    return bytes;
  };
  const std::map<std::string, std::string> files(sample.files.begin(), sample.files.end());
  for (const char* name :
       {"ação.txt", "leia.txt", "vazio.dat", "sub/b.bin", "sub/setup.exe", "sub/deep/c.txt"}) {
    const std::string& expected = files.at(name);
    EXPECT_EQ(body(static_cast<std::int64_t>(expected.size())), expected) << name;
  }
  char extra;
  EXPECT_EQ(stream.Read(&extra, 1), 0u);
  EXPECT_TRUE(stream.Finished());
}

TEST(PackRoundTrip, ListVerifyAndExtractGiveBackTheFolder) {
  TempFolder temp;
  const Sample sample(temp);
  const auto package = temp / "pacote.exe";
  ASSERT_EQ(RunQuillspan(PackArgs(sample.input, package)).exitCode, 0);

  const auto listed = RunQuillspan({"list", Utf8FromPath(package)});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  for (const char* text :
       {"Title: Instalação do Quill", "Program: \"sub\\setup.exe\"", "Wait for the program: yes",
        "Default folder: Quill\\", "ação.txt", "sub\\deep\\c.txt", "vazia\\", "4097"}) {
    EXPECT_NE(listed.out.find(text), std::string::npos) << text << "\n" << listed.out;
  }

  const auto verified = RunQuillspan({"verify", Utf8FromPath(package)});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;

  const auto destination = temp / "saida";
  const auto extracted =
      RunQuillspan({"extract", Utf8FromPath(package), Utf8FromPath(destination)});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
  EXPECT_EQ(test::Listing(destination), test::Listing(sample.input));
  for (const auto& [name, bytes] : sample.files) {
    SCOPED_TRACE(name);
    const auto source = sample.input / PathFromUtf8(name);
    const auto target = destination / PathFromUtf8(name);
    EXPECT_EQ(ReadBytes(target), bytes);
    // MS-DOS times keep two-second steps: the copy is at most 2 s older than the original.
    EXPECT_EQ(DosTimeOfFile(target), DosTimeOfFile(source));
    const auto lag =
        std::filesystem::last_write_time(source) - std::filesystem::last_write_time(target);
    EXPECT_GE(lag, std::chrono::seconds(0));
    EXPECT_LT(lag, std::chrono::seconds(2));
  }
}

// Whatever the number of threads that deflate it.
TEST(PackRoundTrip, SameInputGivesTheSameBytes) {
  TempFolder temp;
  const Sample sample(temp);
  ASSERT_EQ(RunQuillspan(PackArgs(sample.input, temp / "um.exe")).exitCode, 0);
  const std::string first = ReadBytes(temp / "um.exe");
  for (const char* threads : {"1", "3"}) {
    auto args = PackArgs(sample.input, temp / "dois.exe");
    args.insert(args.end(), {"--threads", threads});
    ASSERT_EQ(RunQuillspan(args).exitCode, 0);
    EXPECT_EQ(ReadBytes(temp / "dois.exe"), first) << threads << " threads";
  }
}

// Padded to 8 bytes before the trailer, so that a signing tool adds its certificate table
// right behind the trailer; verify accepts the padding and nothing more.
TEST(PackRoundTrip, PackagesArePaddedToEightBytesBeforeTheTrailer) {
  TempFolder temp;
  const Sample sample(temp);
  WriteBytes(temp / "stub.bin", "MZ-outro-extrator");
  for (const char* level : {"0", "1", "9"}) {
    for (const bool ownStub : {false, true}) {
      SCOPED_TRACE(testing::Message() << "level " << level << (ownStub ? ", --stub" : ""));
      const auto package = temp / "p.exe";
      std::vector<std::string> args = {"pack",    Utf8FromPath(sample.input),
                                       "-o",      Utf8FromPath(package),
                                       "--title", "t",
                                       "--level", level};
      if (ownStub) args.insert(args.end(), {"--stub", temp.Text("stub.bin")});
      ASSERT_EQ(RunQuillspan(args).exitCode, 0);
      const std::string bytes = ReadBytes(package);
      EXPECT_EQ(bytes.size() % 8, 0u);
      FileSource source(package);
      PackageHeader h;
      ParsePackageHeader(source, h);
      EXPECT_EQ(h.TrailerStart, static_cast<std::int64_t>(bytes.size() - 4));
      EXPECT_EQ(RunQuillspan({"verify", Utf8FromPath(package)}).exitCode, 0);
    }
  }
}

TEST(PackRoundTrip, EmptyFolderMakesAnEmptyPackage) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "nada");
  const auto package = temp / "p.exe";
  ASSERT_EQ(RunQuillspan({"pack", temp.Text("nada"), "-o", Utf8FromPath(package), "--title", ""})
                .exitCode,
            0);
  FileSource source(package);
  PackageHeader h;
  ParsePackageHeader(source, h);
  EXPECT_TRUE(h.ProgramFieldIsNono);
  EXPECT_EQ(h.RequiredBytes, 0);
  EXPECT_EQ(h.CatalogueStart, h.DataStart);
  EXPECT_EQ(h.DefaultFolder, "Package\\");  // an empty title gives no name of its own
  EXPECT_EQ(RunQuillspan({"verify", Utf8FromPath(package)}).exitCode, 0);
  EXPECT_EQ(RunQuillspan({"extract", Utf8FromPath(package), temp.Text("x")}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp / "x"));
}

TEST(PackRoundTrip, StubOptionAndLevelsAreHonoured) {
  TempFolder temp;
  const Sample sample(temp);
  WriteBytes(temp / "stub.bin", "MZ-outro-extrator");
  for (const char* level : {"0", "1", "9"}) {
    SCOPED_TRACE(level);
    const auto package = temp / (std::string("p") + level + ".exe");
    ASSERT_EQ(RunQuillspan({"pack", Utf8FromPath(sample.input), "-o", Utf8FromPath(package),
                            "--title", "t", "--level", level, "--stub", temp.Text("stub.bin")})
                  .exitCode,
              0);
    EXPECT_EQ(ReadBytes(package).substr(0, 17), "MZ-outro-extrator");
    EXPECT_EQ(RunQuillspan({"verify", Utf8FromPath(package)}).exitCode, 0);
  }
}

// The processor a PE image is built for: the Machine field of its COFF header; 0 for no PE.
unsigned PeMachine(std::string_view image) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(image[at]); };
  if (image.size() < 0x40 || !image.starts_with("MZ")) return 0;
  const std::size_t pe =
      byte(0x3c) | byte(0x3d) << 8 | byte(0x3e) << 16 | std::size_t(byte(0x3f)) << 24;
  if (pe > image.size() - 6 || image.substr(pe, 4) != std::string_view("PE\0\0", 4)) return 0;
  return byte(pe + 4) | byte(pe + 5) << 8;
}

// A built-in stub as it goes into a package: with its checksum 0, since a sum over the stub
// alone would be wrong once the package follows it.
std::string AsPacked(std::string stub) {
  pe::PeImage image(std::move(stub));
  image.ClearChecksum();
  return image.Bytes();
}

// --arch picks the built-in stub, x86 when it is not given (it runs on every Windows);
// --stub wins over it. Each stub is built for its processor and its manifest says so.
TEST(PackRoundTrip, ArchitectureChoosesTheBuiltInStub) {
  const std::string x86(EmbeddedStub(StubArchitecture::X86));
  const std::string x64(EmbeddedStub(StubArchitecture::X64));
  EXPECT_EQ(PeMachine(x86), 0x14cu);   // IMAGE_FILE_MACHINE_I386
  EXPECT_EQ(PeMachine(x64), 0x8664u);  // IMAGE_FILE_MACHINE_AMD64
  EXPECT_NE(x86.find("processorArchitecture=\"x86\""), std::string::npos);
  EXPECT_NE(x64.find("processorArchitecture=\"amd64\""), std::string::npos);

  TempFolder temp;
  const Sample sample(temp);
  WriteBytes(temp / "stub.bin", "MZ-outro-extrator");
  const struct {
    std::vector<std::string> options;
    std::string stub;
  } cases[] = {
      {{}, AsPacked(x86)},
      {{"--arch", "x86"}, AsPacked(x86)},
      {{"--arch=x64"}, AsPacked(x64)},
      {{"--arch", "x64", "--stub", temp.Text("stub.bin")}, "MZ-outro-extrator"},
  };
  for (const auto& c : cases) {
    auto args = PackArgs(sample.input, temp / "p.exe");
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(testing::PrintToString(c.options));
    ASSERT_EQ(RunQuillspan(args).exitCode, 0);
    EXPECT_TRUE(ReadBytes(temp / "p.exe").starts_with(c.stub));
    EXPECT_EQ(RunQuillspan({"verify", temp.Text("p.exe")}).exitCode, 0);
  }
}

}  // namespace
}  // namespace quillspan::packer
