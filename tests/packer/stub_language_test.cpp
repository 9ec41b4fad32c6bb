// The language of the package's windows: pack --language writes the stub's marker, which
// the resource reader of src/pe and list --json read back; the default package keeps the
// built stub byte for byte.
#include <gtest/gtest.h>

#include "packer/pack/embedded_stub.h"
#include "packer/pack/stub_resources.h"
#include "packer/i18n/packer_error.h"
#include "packer_test_support.h"
#include "pe/pe_image.h"
#include "pe/resource_edit.h"
#include "pe/resource_section.h"
#include "support/marker_entry.h"

namespace quillspan::packer {
namespace {

using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

std::vector<pe::Resource> ResourcesOf(const std::string& executable) {
  return pe::ReadResources(pe::PeImage(executable));
}

// The markers the image holds, as (name, text).
std::vector<std::pair<std::u16string, std::string>> Markers(const std::string& executable) {
  std::vector<std::pair<std::u16string, std::string>> found;
  for (const pe::Resource& r : ResourcesOf(executable)) {
    if (r.type == pe::ResourceId::Number(10)) found.emplace_back(r.name.name, r.data);
  }
  return found;
}

// The built-in stub with its marker replaced by one of this name and text, or with none.
std::string StubWithMarker(const std::optional<std::string>& text, const std::u16string& name) {
  const pe::PeImage image(std::string(EmbeddedStub(StubArchitecture::X64)));
  std::vector<pe::Resource> resources = pe::ReadResources(image);
  std::erase_if(resources,
                [](const pe::Resource& r) { return r.type == pe::ResourceId::Number(10); });
  if (text) resources.push_back({pe::ResourceId::Number(10), {name, 0}, 0, 0, *text});
  return pe::ReplaceResources(image, resources);
}

// Built as pack's default, so that the default package carries them untouched.
TEST(StubLanguage, TheBuiltInStubsFollowTheUsersLanguage) {
  for (StubArchitecture architecture : {StubArchitecture::X86, StubArchitecture::X64}) {
    const std::string stub(EmbeddedStub(architecture));
    EXPECT_EQ(
        Markers(stub),
        (std::vector<std::pair<std::u16string, std::string>>{{u"QUILLSPAN_LANGUAGE", "auto"}}));
    EXPECT_EQ(ReadStubLanguage(stub), StubLanguage::Auto);
  }
}

TEST(StubLanguage, EachLanguageIsWrittenAndReadBack) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const struct {
    std::vector<std::string> option;  // none: the default
    const char* name;
    StubLanguage language;
  } cases[] = {
      {{}, "auto", StubLanguage::Auto},
      {{"--language", "pt-BR"}, "pt-BR", StubLanguage::Portuguese},
      {{"--language", "en"}, "en", StubLanguage::English},
      {{"--language=auto"}, "auto", StubLanguage::Auto},
  };
  for (const auto& c : cases) {
    for (const char* arch : {"x86", "x64"}) {
      SCOPED_TRACE(std::string(c.name) + " " + arch);
      std::vector<std::string> args{"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title",
                                    "t",    "--arch",     arch, "--json"};
      args.insert(args.end(), c.option.begin(), c.option.end());
      const auto packed = RunQuillspan(args);
      ASSERT_EQ(packed.exitCode, 0) << packed.err;
      EXPECT_NE(packed.out.find(std::string("\"language\": \"") + c.name + "\""), std::string::npos)
          << packed.out;

      const std::string package = ReadBytes(t / "out.exe");
      // As every package holds it: the built stub with its checksum 0, since a sum over the
      // stub alone would be wrong once the package follows it.
      pe::PeImage image{std::string(EmbeddedStub(*ArchitectureNamed(arch)))};
      image.ClearChecksum();
      const std::string builtIn = image.Bytes();
      if (c.option.empty()) {
        // The default package: the built stub, otherwise untouched.
        EXPECT_EQ(package.compare(0, builtIn.size(), builtIn), 0);
      }
      EXPECT_EQ(ReadStubLanguage(package), c.language);
      ASSERT_EQ(Markers(package).size(), 1u);
      EXPECT_EQ(Markers(package)[0].second, c.name);

      const auto listed = RunQuillspan({"list", t.Text("out.exe"), "--json"});
      ASSERT_EQ(listed.exitCode, 0) << listed.err;
      EXPECT_NE(listed.out.find(std::string("\"language\": \"") + c.name + "\""), std::string::npos)
          << listed.out;
      const auto verified = RunQuillspan({"verify", t.Text("out.exe")});
      EXPECT_EQ(verified.exitCode, 0) << verified.err;
    }
  }
}

TEST(StubLanguage, GoesWithThePublishersVersionResource) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const auto packed = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                    "--language", "en", "--product-name", "Produto"});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  const std::string package = ReadBytes(t / "out.exe");
  EXPECT_EQ(ReadStubLanguage(package), StubLanguage::English);
  const auto version = pe::FindVersion(ResourcesOf(package));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->strings.size(), 2u);  // FileDescription and ProductName
}

TEST(StubLanguage, AnUnknownLanguageIsAUsageError) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  for (const char* name : {"pt", "EN", "en-US", ""}) {
    SCOPED_TRACE(name);
    const auto outcome = RunQuillspan(
        {"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t", "--language", name});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("--language expects pt-BR, en or auto"), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));
  }
}

TEST(StubLanguage, MarkersAreReadAsTheStubReadsThem) {
  const struct {
    std::optional<std::string> text;  // nothing: no marker
    std::u16string name;
    StubLanguage language;
  } cases[] = {
      {std::nullopt, u"QUILLSPAN_LANGUAGE", StubLanguage::Portuguese},
      {"xx", u"QUILLSPAN_LANGUAGE", StubLanguage::Portuguese},
      {"EN", u"QUILLSPAN_LANGUAGE", StubLanguage::Portuguese},
      {std::string("en\0\0", 4), u"QUILLSPAN_LANGUAGE", StubLanguage::English},
      {"auto", u"quillspan_language", StubLanguage::Auto},
      // The stub reads 16 bytes at most: a longer marker is none.
      {std::string("auto\0\0\0\0\0\0\0\0\0\0\0\0", 16), u"QUILLSPAN_LANGUAGE", StubLanguage::Auto},
      {std::string("en\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 17), u"QUILLSPAN_LANGUAGE",
       StubLanguage::Portuguese},
      {"en", u"OTHER", StubLanguage::Portuguese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    const std::string stub = StubWithMarker(c.text, c.name);
    EXPECT_EQ(ReadStubLanguage(stub), c.language);
    // A stub that already speaks the language is kept as it is; another gets one marker.
    EXPECT_EQ(ApplyStubLanguage(stub, c.language), stub);
    const std::string english = ApplyStubLanguage(stub, StubLanguage::English);
    EXPECT_EQ(ReadStubLanguage(english), StubLanguage::English);
    int markers = 0;
    for (const auto& [name, text] : Markers(english)) {
      markers += name == u"QUILLSPAN_LANGUAGE" || name == u"quillspan_language";
    }
    EXPECT_EQ(markers, 1);
  }
}

TEST(StubLanguage, AStubWithoutResourcesIsRefusedOnlyWhenItMustChange) {
  const std::string notAnImage = "MZ not an executable";
  EXPECT_EQ(ReadStubLanguage(notAnImage), std::nullopt);
  EXPECT_EQ(ApplyStubLanguage(notAnImage, StubLanguage::Portuguese), notAnImage);
  for (StubLanguage language : {StubLanguage::English, StubLanguage::Auto}) {
    try {
      ApplyStubLanguage(notAnImage, language);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("the stub cannot take another language"),
                std::string::npos)
          << e.what();
    }
  }
}

// A marker whose entry points past the image, or claims more bytes than the image holds,
// cannot be read: pack refuses the stub, naming it, whatever the language asked.
TEST(StubLanguage, AStubWhoseMarkerCannotBeReadIsRefused) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  const std::string english = StubWithMarker("en", u"QUILLSPAN_LANGUAGE");
  const struct {
    const char* name;
    std::optional<std::uint32_t> rva, size;  // nothing: the marker's own
  } entries[] = {{"past the image", 0x7fffff00, std::nullopt},
                 {"too long", std::nullopt, 0x7fffffff}};
  for (const auto& entry : entries) {
    WriteBytes(t / "stub.exe", quillspan::test::WithMarkerEntry(english, "en", entry.rva, entry.size));
    for (const std::vector<std::string>& option :
         {std::vector<std::string>{}, {"--language", "pt-BR"}, {"--language", "en"},
          {"--language", "auto"}}) {
      SCOPED_TRACE(std::string(entry.name) + (option.empty() ? "" : " " + option[1]));
      std::vector<std::string> args{"pack",    t.Text("in"), "-o",     t.Text("out.exe"),
                                    "--title", "t",          "--stub", t.Text("stub.exe")};
      args.insert(args.end(), option.begin(), option.end());
      const auto outcome = RunQuillspan(args);
      EXPECT_EQ(outcome.exitCode, 3);
      EXPECT_NE(outcome.err.find("the language of the extractor \"" + t.Text("stub.exe") +
                                 "\" cannot be read"),
                std::string::npos)
          << outcome.err;
      EXPECT_FALSE(std::filesystem::exists(t / "out.exe"));
    }
  }
}

TEST(StubLanguage, ListSaysNullWhenTheExecutableHasNoReadableResources) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  WriteBytes(t / "stub.exe", "MZ not an executable");
  const auto packed = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                    "--stub", t.Text("stub.exe")});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  const auto listed = RunQuillspan({"list", t.Text("out.exe"), "--json"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("\"language\": null"), std::string::npos) << listed.out;
  // Without --language, a stub of the publisher's goes in as it is, and pack says the same.
  const auto json = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "t",
                                  "--stub", t.Text("stub.exe"), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"language\": null"), std::string::npos) << json.out;
  const auto refused = RunQuillspan({"pack", t.Text("in"), "-o", t.Text("en.exe"), "--title", "t",
                                     "--stub", t.Text("stub.exe"), "--language", "en"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(t / "en.exe"));
}

}  // namespace
}  // namespace quillspan::packer
