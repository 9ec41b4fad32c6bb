// The packed executable's own icon and version resource, read back with the resource
// reader of src/pe: the built-in stub shows ours, and pack --icon, --product-name,
// --product-version and --company put the publisher's in their place, while the package
// behind the rewritten stub still lists, verifies and extracts.
#include <gtest/gtest.h>

#include "packer/pack/embedded_stub.h"
#include "packer_test_support.h"
#include "pe/byte_io.h"
#include "pe/resource_edit.h"
#include "pe/utf16.h"

namespace quillspan::packer {
namespace {

using test::Outcome;
using test::ReadBytes;
using test::RunQuillspan;
using test::TempFolder;
using test::WriteBytes;

// Builds small icons and a signed stub in memory, runs the command line on them in temporary
// folders, and parses the resulting executables with the pe reader. The built-in stub is the
// baseline: its resources are checked first, and later tests compare packages with it to show what
// pack replaced and what it left alone. The helpers return whole file images as byte strings, so a
// test can write them to disk, cut them short or compare them byte for byte. Each test has its own
// folder, and none depends on another having run.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(40, 'i');

// The header is 40 bytes: 16 from the five fields and 24 zeros. Its height is 32 for a 16-pixel
// image because an icon's bitmap counts the colour rows and the mask rows together. The filler
// matches that: 16 * 16 * 4 = 1024 bytes of colour and 16 mask rows of 4 bytes, so the image is
// 1128 bytes long.
std::string BitmapImage() {
  std::string bitmap;
  pe::AppendU32(bitmap, 40);
  pe::AppendU32(bitmap, 16);
  pe::AppendU32(bitmap, 32);
  pe::AppendU16(bitmap, 1);
  pe::AppendU16(bitmap, 32);
  bitmap.append(24, '\0');
  return bitmap + std::string(16 * 16 * 4 + 64, 'b');
}

// An .ico of a 48-pixel PNG and a 16-pixel bitmap.
std::string PublisherIcon() {
  // kPng is only a PNG signature, the start of its first chunk and filler, 56 bytes in all. That
  // is enough for code that copies images without decoding them.
  const std::string images[] = {kPng, BitmapImage()};
  std::string file;
  pe::AppendU16(file, 0);
  pe::AppendU16(file, 1);
  pe::AppendU16(file, 2);
  // Image data starts behind the 6-byte header and two 16-byte entries, at 38. The PNG is 56
  // bytes, so the bitmap starts at 94 and the file ends at 1222. The images must be appended in
  // the order of the entries, or these offsets point at the wrong bytes.
  std::uint32_t offset = 6 + 2 * 16;
  const std::uint8_t sizes[] = {48, 16};
  for (int i = 0; i < 2; ++i) {
    file += static_cast<char>(sizes[i]);
    file += static_cast<char>(sizes[i]);
    // The length is given because the literal holds zero bytes, at which a plain conversion to
    // std::string would stop.
    file += std::string("\0\0\1\0\x20\0", 6);
    pe::AppendU32(file, static_cast<std::uint32_t>(images[i].size()));
    pe::AppendU32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  return file + images[0] + images[1];
}

std::vector<pe::Resource> ResourcesOf(const std::string& executable) {
  return pe::ReadResources(pe::PeImage(executable));
}

// Gives the first manifest, or an empty string when there is none, so a search for any expected
// part then fails.
std::string Manifest(const std::vector<pe::Resource>& resources) {
  for (const pe::Resource& r : resources) {
    if (r.type == pe::ResourceId::Number(pe::kManifestType)) return r.data;
  }
  return {};
}

// A missing text becomes "(none)", so comparing it with the expected text fails with a readable
// message instead of dereferencing an empty optional.
std::string Utf8(const std::optional<std::u16string>& text) {
  return text ? pe::Utf8FromUtf16(*text) : "(none)";
}

TEST(PublisherResources, TheBuiltInStubsShowOurIconAndVersion) {
  for (const auto& [architecture, manifestName] :
       {std::pair{StubArchitecture::X86, "x86"}, std::pair{StubArchitecture::X64, "amd64"}}) {
    SCOPED_TRACE(manifestName);
    const std::string stub(EmbeddedStub(architecture));
    const std::vector<pe::Resource> resources = ResourcesOf(stub);

    const auto icon = pe::FindMainIcon(resources);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      // The order counts too: widths 16, 32 and 48, smallest first.
      EXPECT_EQ((*icon)[i].width, 16 * (i + 1));
      // The first byte of a PNG is not a letter, so the name is looked for from the second.
      EXPECT_EQ((*icon)[i].data.substr(1, 3), "PNG");
    }
    const auto version = pe::FindVersion(resources);
    ASSERT_TRUE(version);
    EXPECT_EQ(Utf8(version->Find(u"ProductName")), "Quillspan");
    EXPECT_EQ(Utf8(version->Find(u"ProductVersion")), QUILLSPAN_VERSION_TEXT);
    EXPECT_EQ(Utf8(version->Find(u"FileVersion")), QUILLSPAN_VERSION_TEXT);
    EXPECT_NE(version->Find(u"FileDescription"), std::nullopt);
    // The version resource holds the version both as text and as numbers; parsing the same macro
    // checks that the two agree.
    const auto number = pe::ParseNumericVersion(QUILLSPAN_VERSION_TEXT);
    ASSERT_TRUE(number);
    EXPECT_EQ(version->fileVersion, *number);
    EXPECT_EQ(version->productVersion, *number);

    const std::string manifest = Manifest(resources);
    // Each part is searched for on its own, so their order and the layout of the manifest do not
    // matter.
    for (const char* part :
         {"level=\"asInvoker\"", "Microsoft.Windows.Common-Controls", "<longPathAware",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // The windows lay themselves out at each screen's resolution (win/dpi.h): Windows must
    // not stretch them.
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                            "WindowsSettings\">true</dpiAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2, System</dpiAwareness>"), std::string::npos);

    // Our checksum is the linker's: the one a rewrite writes can be trusted.
    pe::PeImage summed(stub);
    // Comparing all the bytes, not just the checksum field, also shows that parsing and writing
    // back an image changes nothing else.
    summed.UpdateChecksum();
    EXPECT_EQ(summed.Bytes(), stub);
    EXPECT_NE(manifest.find("processorArchitecture=\"" + std::string(manifestName) + "\""),
              std::string::npos);
  }
}

// As it is but for its checksum, which would have to cover the package too and is left 0.
TEST(PublisherResources, WithoutTheOptionsTheStubGoesInAsItIs) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  ASSERT_EQ(RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "T"}).exitCode,
            0);
  pe::PeImage stub{std::string(EmbeddedStub(StubArchitecture::X86))};
  // Were the checksum already 0, clearing it would change nothing and the comparison below could
  // not tell whether pack clears it.
  ASSERT_NE(stub.Bytes(), [&] {
    pe::PeImage cleared(stub.Bytes());
    cleared.ClearChecksum();
    return cleared.Bytes();
  }()) << "the built stub has no checksum to clear";
  stub.ClearChecksum();
  const std::string packed = ReadBytes(t / "out.exe");
  // Only the leading bytes are compared, since the package follows the stub.
  EXPECT_TRUE(packed.compare(0, stub.Bytes().size(), stub.Bytes()) == 0);
}

TEST(PublisherResources, ThePackageShowsThePublishersIconAndTextsAndStillWorks) {
  TempFolder t;
  WriteBytes(t / "in/leia.txt", "Leia-me\r\n");
  WriteBytes(t / "in/sub/dados.bin", std::string(100000, 'd'));
  WriteBytes(t / "marca.ico", PublisherIcon());
  const Outcome packed =
      RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "Pacote", "--icon",
                    t.Text("marca.ico"), "--product-name", "Ferramenta \xC3\x81gil",
                    "--product-version", "2.5.1", "--company", "Companhia Exemplo"});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;

  const std::string executable = ReadBytes(t / "out.exe");
  const std::vector<pe::Resource> resources = ResourcesOf(executable);
  const auto icon = pe::FindMainIcon(resources);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->size(), 2u);
  // Images come back in the order of the .ico file and byte for byte.
  EXPECT_EQ((*icon)[0].data, kPng);
  EXPECT_EQ((*icon)[0].width, 48);
  EXPECT_EQ((*icon)[1].data, BitmapImage());
  const auto version = pe::FindVersion(resources);
  ASSERT_TRUE(version);
  std::vector<std::pair<std::string, std::string>> strings;
  for (const auto& [key, value] : version->strings) {
    strings.emplace_back(pe::Utf8FromUtf16(key), pe::Utf8FromUtf16(value));
  }
  // Comparing the whole list fixes the order as well and shows that none of our own texts is left.
  // The product name also fills FileDescription and the product version also fills FileVersion,
  // though neither has an option here.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CompanyName", "Companhia Exemplo"},
      {"FileDescription", "Ferramenta \xC3\x81gil"},
      {"ProductName", "Ferramenta \xC3\x81gil"},
      {"FileVersion", "2.5.1"},
      {"ProductVersion", "2.5.1"},
  };
  EXPECT_EQ(strings, expected);
  // Missing parts count as 0: 2.5.1 becomes 2.5.1.0.
  EXPECT_EQ(version->fileVersion, (pe::VersionNumber{2, 5, 1, 0}));
  EXPECT_EQ(version->productVersion, (pe::VersionNumber{2, 5, 1, 0}));
  // The manifest must survive the rewrite unchanged, as the resources are written anew around it.
  EXPECT_EQ(Manifest(resources),
            Manifest(ResourcesOf(std::string(EmbeddedStub(StubArchitecture::X86)))));

  const Outcome listed = RunQuillspan({"list", t.Text("out.exe")});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("dados.bin"), std::string::npos);
  EXPECT_EQ(RunQuillspan({"verify", t.Text("out.exe")}).exitCode, 0);
  ASSERT_EQ(RunQuillspan({"extract", t.Text("out.exe"), t.Text("x")}).exitCode, 0);
  EXPECT_EQ(ReadBytes(t / "x/sub/dados.bin"), std::string(100000, 'd'));
}

TEST(PublisherResources, AVersionThatIsNotNumericSetsTheTextsAlone) {
  TempFolder t;
  WriteBytes(t / "in/a.txt", "a");
  ASSERT_EQ(RunQuillspan({"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "T",
                          "--product-version", "3.0 beta"})
                .exitCode,
            0);
  const auto version = pe::FindVersion(ResourcesOf(ReadBytes(t / "out.exe")));
  ASSERT_TRUE(version);
  EXPECT_EQ(Utf8(version->Find(u"ProductVersion")), "3.0 beta");
  // Our version resource is replaced, not merged: with no --product-name, our own name must not
  // show beside the publisher's version.
  EXPECT_EQ(version->Find(u"ProductName"), std::nullopt);
  EXPECT_EQ(version->productVersion, (pe::VersionNumber{}));
  // The icon was not asked for: ours stays.
  EXPECT_EQ(pe::FindMainIcon(ResourcesOf(ReadBytes(t / "out.exe")))->size(), 3u);
}

// The built-in stub as a signing tool leaves it: a certificate table at its end, which the
// security directory names (by file offset).
std::string SignedStub() {
  std::string bytes(EmbeddedStub(StubArchitecture::X86));
  // Taken before the append, so it is the offset at which the table will begin.
  const auto table = static_cast<std::uint32_t>(bytes.size());
  bytes.append(std::string("\x08\0\0\0\0\x02\x02\0", 8));
  pe::PeImage image(std::move(bytes));
  image.SetDirectory(pe::kSecurityDirectory, {table, 8});
  return image.Bytes();
}

// Two entries of one bitmap: one image, named twice.
std::string SharedImageIcon() {
  const std::string bitmap = BitmapImage();
  std::string file;
  pe::AppendU16(file, 0);
  pe::AppendU16(file, 1);
  pe::AppendU16(file, 2);
  for (int i = 0; i < 2; ++i) {
    file += std::string("\x10\x10\0\0", 4);
    pe::AppendU16(file, 1);
    pe::AppendU16(file, 32);
    pe::AppendU32(file, static_cast<std::uint32_t>(bitmap.size()));
    // Both entries give offset 38, where PublisherIcon moves on by the size of each image.
    pe::AppendU32(file, 6 + 2 * 16);
  }
  return file + bitmap;
}

TEST(PublisherResources, BadIconsTextsAndStubsAreRefusedAndNothingIsWritten) {
  const std::string icon = PublisherIcon();
  // Status 2 marks an option value refused as wrong usage, 3 an input or text refused later. The
  // message needs only to occur somewhere in the error output. An option starting with "@/" stands
  // for a file in the case's folder.
  const struct {
    const char* what;
    std::vector<std::string> options;
    int status;
    std::string message;
  } cases[] = {
      {"a missing icon", {"--icon", "@/none.ico"}, 3, "cannot read the icon"},
      {"a text for an icon", {"--icon", "@/text.ico"}, 3, "it is not an icon (.ico) file"},
      {"an icon cut short",
       {"--icon", "@/cut.ico"},
       3,
       "ends inside its header or one of its images"},
      {"an empty product name", {"--product-name", ""}, 2, "--product-name needs a text"},
      {"a tab in the company", {"--company", "A\tB"}, 3, "holds a control character"},
      {"a long product name", {"--product-name", std::string(256, 'n')}, 3, "longer than 255"},
      {"a company that is not UTF-8", {"--company", "\xC3("}, 3, "is not valid UTF-8"},
      {"five version numbers", {"--product-version", "1.2.3.4.5"}, 2, "one to four numbers"},
      {"a version number too large", {"--product-version", "1.70000"}, 2, "from 0 to 65535"},
      {"a line break in the product name",
       {"--product-name", "A\nB"},
       3,
       "the text of --product-name holds a control character"},
      {"a missing icon named with %2", {"--icon", "@/50%2.ico"}, 3, "50%2.ico\""},
      {"a package for a stub",
       {"--stub", "@/packed.exe", "--icon", "@/good.ico"},
       3,
       "data behind its last section"},
      {"a text for a stub",
       {"--stub", "@/text.ico", "--company", "C"},
       3,
       "not a Windows executable"},
      {"a signed stub", {"--stub", "@/signed.exe"}, 3, "sign the package after packing"},
      {"a signed stub and an icon",
       {"--stub", "@/signed.exe", "--icon", "@/good.ico"},
       3,
       "the stub is signed"},
      {"an icon whose entries share one image",
       {"--icon", "@/shared.ico"},
       3,
       "two images of the icon share the same bytes"},
      {"an icon of over 4 MiB", {"--icon", "@/large.ico"}, 3, "larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    TempFolder t;
    WriteBytes(t / "in/a.txt", "a");
    WriteBytes(t / "text.ico", "this is no icon");
    // Ten bytes less leave the second entry claiming 1128 bytes where 1118 remain.
    WriteBytes(t / "cut.ico", icon.substr(0, icon.size() - 10));
    WriteBytes(t / "good.ico", icon);
    WriteBytes(t / "signed.exe", SignedStub());
    WriteBytes(t / "shared.ico", SharedImageIcon());
    // A good icon padded to 4 MiB and one byte, 4194305 in all, so that only its size is wrong.
    WriteBytes(t / "large.ico", icon + std::string((4 << 20) + 1 - icon.size(), '\0'));
    // A finished package, which one case passes as the stub: its own content then lies behind the
    // last section.
    ASSERT_EQ(
        RunQuillspan({"pack", t.Text("in"), "-o", t.Text("packed.exe"), "--title", "T"}).exitCode,
        0);
    std::vector<std::string> args = {"pack", t.Text("in"), "-o", t.Text("out.exe"), "--title", "T"};
    // Copied, not referenced, because the "@/" form is rewritten in place and the table is const.
    for (std::string option : c.options) {
      if (option.starts_with("@/")) option = t.Text(option.substr(2));
      args.push_back(option);
    }
    const Outcome o = RunQuillspan(args);
    EXPECT_EQ(o.exitCode, c.status) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.what << ": " << o.err;
    // A refusal must come before the output exists, or leave none behind.
    EXPECT_FALSE(std::filesystem::exists(t / "out.exe")) << c.what;
  }
}

}  // namespace
}  // namespace quillspan::packer
