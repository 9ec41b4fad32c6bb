// list, verify and extract read a package of format version 3 as they read version 2; the
// packages of gigabytes that need it are make test-large's (tests/large/).
#include <gtest/gtest.h>

#include "package/format.h"
#include "package/package_writer.h"
#include "packer_test_support.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

std::string VersionThree(std::int64_t claimedSecondSize = 3) {
  StoredHeader header;
  header.FormatVersion = kLargeVersion;
  header.WaitForProgram = 1;
  header.RequiredBytes = 9 + claimedSecondSize;
  header.Title = "Tres";
  const std::string catalogue =
      EncodeFileRecord("leia.txt", 9, 0x58CA7960, kLargeVersion) + EncodeFolderRecord("dados") +
      EncodeFileRecord("a.txt", claimedSecondSize, 0x58CA7960, kLargeVersion);
  std::string package = AssemblePackage("MZ", header, catalogue, Compress("Leia-me\r\nok\n"));
  return package;
}

TEST(VersionThreeCommands, ListVerifyAndExtractReadIt) {
  TempFolder t;
  WriteBytes(t / "tres.exe", VersionThree());
  const auto listed = RunQuillspan({"list", t.Text("tres.exe"), "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("\"formatVersion\": 3"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("\"requiredBytes\": 12"), std::string::npos) << listed.out;
  const auto verified = RunQuillspan({"verify", t.Text("tres.exe")});
  EXPECT_EQ(verified.exitCode, 0) << verified.err;
  const auto extracted = RunQuillspan({"extract", t.Text("tres.exe"), t.Text("saida")});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
  EXPECT_EQ(ReadBytes(t / "saida/leia.txt"), "Leia-me\r\n");
  EXPECT_EQ(ReadBytes(t / "saida/dados/a.txt"), "ok\n");
}

// A size past 4 GiB is read whole: the payload ends inside it, which is damage (exit 1),
// and extract leaves nothing.
TEST(VersionThreeCommands, ASizePastFourGigabytesIsReadInSixtyFourBits) {
  TempFolder t;
  WriteBytes(t / "tres.exe", VersionThree((std::int64_t(1) << 32) + 3));
  const auto listed = RunQuillspan({"list", t.Text("tres.exe")});
  EXPECT_NE(listed.out.find("4294967299"), std::string::npos) << listed.out;
  const auto verified = RunQuillspan({"verify", t.Text("tres.exe")});
  EXPECT_EQ(verified.exitCode, 1) << verified.err;
  const auto extracted = RunQuillspan({"extract", t.Text("tres.exe"), t.Text("saida")});
  EXPECT_EQ(extracted.exitCode, 1) << extracted.err;
  EXPECT_FALSE(std::filesystem::exists(t / "saida/leia.txt"));
}

}  // namespace
}  // namespace quillspan::packer
