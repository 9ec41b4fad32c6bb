// Which package versions an extractor reads: the built-in stubs declare version 3 in their
// resources, and pack puts a package that needs it behind no stub that does not.
#include <gtest/gtest.h>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/pack/embedded_stub.h"
#include "packer/pack/stub_formats.h"
#include "packer_test_support.h"
#include "pe/pe_image.h"
#include "pe/resource_edit.h"
#include "pe/resource_section.h"

namespace quillspan::packer {
namespace {

using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

// The built-in stub with its format marker replaced by one of this name and text, or none.
std::string StubDeclaring(const std::optional<std::string>& text,
                          const std::u16string& name = u"QUILLSPAN_FORMAT") {
  const pe::PeImage image(std::string(EmbeddedStub(StubArchitecture::X64)));
  std::vector<pe::Resource> resources = pe::ReadResources(image);
  std::erase_if(resources, [](const pe::Resource& r) {
    return r.type == pe::ResourceId::Number(10) && r.name.name == u"QUILLSPAN_FORMAT";
  });
  if (text) resources.push_back({pe::ResourceId::Number(10), {name, 0}, 0, 0, *text});
  return pe::ReplaceResources(image, resources);
}

TEST(StubFormat, TheBuiltInStubsReadSideFiles) {
  for (StubArchitecture architecture : {StubArchitecture::X86, StubArchitecture::X64}) {
    const std::string stub(EmbeddedStub(architecture));
    EXPECT_EQ(HighestFormatRead(stub), kSplitVersion);
    EXPECT_EQ(PackageSizeLimitFor(stub), kMaxExecutableSize);
  }
}

TEST(StubFormat, DeclarationsAreReadStrictly) {
  const struct {
    std::optional<std::string> text;  // nothing: no marker
    std::u16string name;
    int highest;
  } cases[] = {
      {std::nullopt, u"QUILLSPAN_FORMAT", 2},
      {"3", u"QUILLSPAN_FORMAT", 3},
      {std::string("3\0", 2), u"QUILLSPAN_FORMAT", 3},
      {"3", u"quillspan_format", 3},
      {"4", u"QUILLSPAN_FORMAT", 4},
      {"1", u"QUILLSPAN_FORMAT", 2},
      {"", u"QUILLSPAN_FORMAT", 2},
      {"3 ", u"QUILLSPAN_FORMAT", 2},
      {"v3", u"QUILLSPAN_FORMAT", 2},
      {"300", u"QUILLSPAN_FORMAT", 2},
      {"3", u"OTHER", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    const std::string stub = StubDeclaring(c.text, c.name);
    EXPECT_EQ(HighestFormatRead(stub), c.highest);
    EXPECT_EQ(PackageSizeLimitFor(stub), c.highest >= 3 ? kMaxExecutableSize : kMaxPackageSize);
  }
  EXPECT_EQ(HighestFormatRead("MZ not an executable"), 2);
}

TEST(StubFormat, AVersionThreePackageNeedsAStubThatDeclaresIt) {
  const std::string undeclared = StubDeclaring(std::nullopt);
  EXPECT_NO_THROW(CheckStubReads(undeclared, kVersionWithWait, "old.exe"));
  EXPECT_NO_THROW(CheckStubReads(StubDeclaring("3"), kLargeVersion, "new.exe"));
  // Side files need a stub that declares 4: one that reads version 3 only is refused.
  EXPECT_NO_THROW(CheckStubReads(StubDeclaring("4"), kSplitVersion, "split.exe"));
  try {
    CheckStubReads(StubDeclaring("3"), kSplitVersion, "new.exe");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("format version 4, which --split needs"),
              std::string::npos)
        << e.what();
  }
  try {
    CheckStubReads(undeclared, kLargeVersion, "old.exe");
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("the extractor \"old.exe\" does not declare that it "
                                         "reads packages of format version 3"),
              std::string::npos)
        << e.what();
  }
}

// Content past 2 GiB behind a foreign stub is refused before a byte of it is read or
// written: a sparse file makes the size without the disk space.
TEST(StubFormat, PackRefusesLargeContentBehindAStubWithoutTheDeclaration) {
  TempFolder t;
  WriteBytes(t / "in/big.bin", "");
  std::filesystem::resize_file(t / "in/big.bin", 0x80000000LL);
  WriteBytes(t / "old.exe", StubDeclaring(std::nullopt));
  WriteBytes(t / "plain.bin", "MZ plain");
  for (const char* stub : {"old.exe", "plain.bin"}) {
    SCOPED_TRACE(stub);
    const auto refused = RunQuillspan(
        {"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t", "--stub", t.Text(stub)});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("does not declare that it reads packages of format version 3"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));
    // Nothing beside the output either, not even a temporary file.
    EXPECT_EQ(test::Listing(t.path()),
              (std::vector<std::string>{"in/", "in/big.bin", "old.exe", "plain.bin"}));
  }
}

}  // namespace
}  // namespace quillspan::packer
