// A file that is no package at all says so; a package that is ours but damaged keeps the
// precise report of what is wrong with it.
#include <gtest/gtest.h>

#include "packer/pack/embedded_stub.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

std::string Int32Bytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::uint32_t Int32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct FileCase {
  const char* what;
  std::string bytes;
  std::string message;  // part of the line on stderr
};

// list, verify and extract of the file: each exits with 1 and reports message, naming the
// file, and extract creates nothing.
void ExpectRefusedByEveryReader(const FileCase& c, bool notAPackage) {
  SCOPED_TRACE(c.what);
  TempFolder temp;
  WriteBytes(temp / "p.exe", c.bytes);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", temp.Text("p.exe")},
        std::vector<std::string>{"verify", temp.Text("p.exe")},
        std::vector<std::string>{"extract", temp.Text("p.exe"), temp.Text("destino")}}) {
    SCOPED_TRACE(args[0]);
    const auto outcome = RunQuillspan(args);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(temp.Text("p.exe")), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("is not a Quillspan package") != std::string::npos, notAPackage)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(test::Listing(temp.path()), std::vector<std::string>{"p.exe"});
}

TEST(NotAPackage, OtherFilesAreNoPackages) {
  const std::string program(EmbeddedStub(StubArchitecture::X64));
  const std::string program32(EmbeddedStub(StubArchitecture::X86));
  const std::string text = "Leia-me: instruções de instalação.\r\n";
  const FileCase cases[] = {
      {"empty file", "", ""},
      {"shorter than a trailer", "MZ\n", ""},
      {"text", text, ""},
      {"ordinary program", program, ""},
      {"ordinary 32-bit program", program32, ""},
      {"zeros", std::string(4096, '\0'), ""},
      // The last 4 bytes point inside the file, at bytes that are no header.
      {"text whose end points inside it", std::string(100, 'x') + Int32Bytes(10), ""},
      {"program whose end points behind its image",
       program + Int32Bytes(static_cast<std::uint32_t>(program.size())), ""},
  };
  for (const FileCase& c : cases) {
    ExpectRefusedByEveryReader({c.what, c.bytes, "\" is not a Quillspan package\n"}, true);
  }
}

TEST(NotAPackage, DamagedPackagesKeepTheirOwnReport) {
  TempFolder made;
  WriteBytes(made / "in/leia.txt", "Leia-me");
  WriteBytes(made / "in/sub/dados.bin", std::string(3000, 'd'));
  ASSERT_EQ(
      RunQuillspan({"pack", made.Text("in"), "-o", made.Text("p.exe"), "--title", "t"}).exitCode,
      0);
  const std::string good = ReadBytes(made / "p.exe");
  const std::size_t headerOffset = Int32At(good, good.size() - 4);
  const std::size_t dataStart = Int32At(good, headerOffset);
  auto withTrailer = [&](std::uint32_t value) {
    return good.substr(0, good.size() - 4) + Int32Bytes(value);
  };
  std::string dataStartBehind = good;
  dataStartBehind.replace(headerOffset, 4, Int32Bytes(static_cast<std::uint32_t>(good.size())));

  const FileCase cases[] = {
      // A file whose end is missing is told in plain words, with what to do.
      {"trailer overwritten", withTrailer(0xFFFFFFFF),
       "\" is damaged or incomplete: its last bytes do not lead to its header, as when the end of "
       "the file is missing or was overwritten; copy or download it again\n"},
      {"trailer of zero", withTrailer(0), "\" is damaged or incomplete: its last bytes"},
      {"data start behind the trailer", dataStartBehind,
       "\" is damaged or incomplete: its header does not fit the length of the file"},
      {"cut inside the payload", good.substr(0, good.size() - 9), "\" is damaged or incomplete: "},
      {"cut inside the catalogue", good.substr(0, dataStart - 3), "\" is damaged or incomplete: "},
      {"cut right after the tag", good.substr(0, headerOffset + 13),
       "\" is damaged or incomplete: "},
  };
  for (const FileCase& c : cases) ExpectRefusedByEveryReader(c, false);
}

}  // namespace
}  // namespace quillspan::packer
