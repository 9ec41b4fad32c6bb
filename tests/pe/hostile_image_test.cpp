// Executables made to hurt the reader: resource trees whose tables, names or data are
// reached from several places (or in a loop), sections whose data sits in the headers,
// relocations kept among the resources, a signature. Each goes through the calls pack makes
// (read the tree, put an icon in, rewrite the image) and must end in its own message,
// without copying what it shares over and over.
#include <gtest/gtest.h>

#include <functional>

#include "pe/byte_io.h"
#include "pe/pe_error.h"
#include "pe/resource_edit.h"
#include "pe/resource_section.h"
#include "synthetic_image.h"

namespace quillspan::pe {
namespace {

using test::ImageShape;
using test::MakeImage;
using test::SectionRva;

constexpr std::uint32_t kHighBit = 0x80000000;

// A resource tree written entry by entry, for trees no linker would make. Offsets are from
// the tree's start, which MakeImage puts at the start of the section at rva.
class RawTree {
 public:
  explicit RawTree(std::uint32_t rva) : rva_(rva) {}

  // A directory table of count entries (all numbered, or all named when named is set).
  std::uint32_t Table(std::uint16_t count, bool named = false) {
    const auto at = Here();
    bytes_.append(12, '\0');
    AppendU16(bytes_, named ? count : 0);
    AppendU16(bytes_, named ? 0 : count);
    bytes_.append(std::size_t{count} * 8, '\0');
    return at;
  }
  void Entry(std::uint32_t table, std::uint32_t i, std::uint32_t id, std::uint32_t target,
             bool toTable) {
    PutU32(bytes_, table + 16 + 8 * i, id);
    PutU32(bytes_, table + 16 + 8 * i + 4, toTable ? target | kHighBit : target);
  }
  std::uint32_t Name(std::size_t length) {
    const auto at = Here();
    AppendU16(bytes_, static_cast<std::uint16_t>(length));
    for (std::size_t i = 0; i < length; ++i) AppendU16(bytes_, 'N');
    return at | kHighBit;
  }
  std::uint32_t Blob(std::size_t size) {
    const auto at = Here();
    bytes_.append(size, 'b');
    return rva_ + at;
  }
  std::uint32_t DataEntry(std::uint32_t rva, std::uint32_t size) {
    const auto at = Here();
    AppendU32(bytes_, rva);
    AppendU32(bytes_, size);
    bytes_.append(8, '\0');
    return at;
  }
  // A type and a name table leading to one language table of count entries.
  std::uint32_t LanguageTable(std::uint16_t count) {
    const auto root = Table(1), names = Table(1), languages = Table(count);
    Entry(root, 0, kIconType, names, true);
    Entry(names, 0, 1, languages, true);
    return languages;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::uint32_t Here() const { return static_cast<std::uint32_t>(bytes_.size()); }
  std::uint32_t rva_;
  std::string bytes_;
};

// An image whose only section holds the tree, as its resource directory.
std::string ImageOfTree(const RawTree& tree) {
  ImageShape shape;
  shape.sections = {{".rsrc", tree.Bytes()}};
  shape.directories = {{kResourceDirectory, 0}};
  return MakeImage(shape);
}

// .text, .rsrc with a small tree, .reloc: what a linker makes.
ImageShape LinkedShape() {
  ImageShape shape;
  shape.sections = {
      {".text", std::string(0x100, '\xCC'), 0x60000020},
      {".rsrc", LayOutResources({{ResourceId::Number(kManifestType), ResourceId::Number(1), 0, 0,
                                  "<assembly/>"}},
                                SectionRva(1))},
      {".reloc", test::RelocationBlock(SectionRva(0)), 0x42000040},
  };
  shape.directories = {{kResourceDirectory, 1}, {kBaseRelocationDirectory, 2}};
  return shape;
}

// The calls pack makes with --icon.
void PackWithIcon(const std::string& bytes) {
  const PeImage image(bytes);
  std::vector<Resource> resources = ReadResources(image);
  const std::string bitmap = [] {
    std::string b;
    AppendU32(b, 40);
    AppendU32(b, 16);
    AppendU32(b, 32);
    AppendU16(b, 1);
    AppendU16(b, 32);
    b.append(24, '\0');
    return b + std::string(16 * 16 * 4 + 64, 'x');
  }();
  ReplaceMainIcon(resources, {{16, 16, 0, 1, 32, bitmap}});
  ReplaceResources(image, resources);
}

struct Hostile {
  const char* what;
  std::function<std::string()> image;
  PeFault fault;
  const char* message;
};

const char kShared[] = "its resource tree reaches one of its tables or resources from two places";
const char kTooMany[] = "its resource tree names more resources or bytes than its section holds";

TEST(HostileImages, EachIsRefusedWithItsMessage) {
  const Hostile cases[] = {
      {"two types sharing one name table",
       [] {
         RawTree t(SectionRva(0));
         const auto root = t.Table(2), names = t.Table(1), languages = t.Table(1);
         t.Entry(root, 0, 3, names, true);
         t.Entry(root, 1, 14, names, true);
         t.Entry(names, 0, 1, languages, true);
         t.Entry(languages, 0, 0, t.DataEntry(t.Blob(16), 16), false);
         return ImageOfTree(t);
       },
       PeFault::SharedResources, kShared},
      {"a name table pointing back at the root",
       [] {
         RawTree t(SectionRva(0));
         const auto root = t.Table(1), names = t.Table(1);
         t.Entry(root, 0, 3, names, true);
         t.Entry(names, 0, 1, root, true);
         return ImageOfTree(t);
       },
       PeFault::SharedResources, kShared},
      {"two languages sharing one data entry",
       [] {
         RawTree t(SectionRva(0));
         const auto languages = t.LanguageTable(2);
         const auto data = t.DataEntry(t.Blob(16), 16);
         t.Entry(languages, 0, 0, data, false);
         t.Entry(languages, 1, 1, data, false);
         return ImageOfTree(t);
       },
       PeFault::SharedResources, kShared},
      {"data entries naming one blob many times over",
       [] {
         RawTree t(SectionRva(0));
         const auto languages = t.LanguageTable(64);
         const auto blob = t.Blob(0x1000);
         for (std::uint32_t i = 0; i < 64; ++i) {
           t.Entry(languages, i, i, t.DataEntry(blob, 0x1000), false);
         }
         return ImageOfTree(t);
       },
       PeFault::ResourcesTooMany, kTooMany},
      {"named entries sharing one long name",
       [] {
         RawTree t(SectionRva(0));
         const auto root = t.Table(64, true);
         const auto name = t.Name(0x2000);
         for (std::uint32_t i = 0; i < 64; ++i) t.Entry(root, i, name, t.Table(0), true);
         return ImageOfTree(t);
       },
       PeFault::ResourcesTooMany, kTooMany},
      {"more table entries than any tree holds",
       [] {
         RawTree t(SectionRva(0));
         const auto root = t.Table(0xFFFF);
         for (std::uint32_t i = 0; i < 0xFFFF; ++i) t.Entry(root, i, i, t.Table(0), true);
         return ImageOfTree(t);
       },
       PeFault::ResourcesTooMany, kTooMany},
      {"the resources' raw data inside the headers",
       [] {
         std::string image = MakeImage(LinkedShape());
         PutU32(image, 0x188 + 40 + 20, 0x200);  // .rsrc's PointerToRawData
         return image;
       },
       PeFault::SectionInHeaders, "the data of a section starts inside its headers"},
      {"SizeOfHeaders short of the section table, data over the table",
       [] {
         std::string image = MakeImage(LinkedShape());
         PutU32(image, 0x98 + 60, 0x100);        // SizeOfHeaders
         PutU32(image, 0x188 + 40 + 20, 0x1A0);  // inside the section table
         return image;
       },
       PeFault::SectionInHeaders, "the data of a section starts inside its headers"},
      {"relocations inside the resource section",
       [] {
         ImageShape shape = LinkedShape();
         shape.directories[1] = {kBaseRelocationDirectory, 1, 0, 12};
         return MakeImage(shape);
       },
       PeFault::RelocationsInResources, "its relocations lie inside its resource section"},
      {"a signature",
       [] {
         ImageShape shape = LinkedShape();
         shape.directories.push_back({kSecurityDirectory, 2});
         return MakeImage(shape);
       },
       PeFault::Signed, "it is signed, and rewriting its resources would break the signature"},
  };
  for (const Hostile& c : cases) {
    try {
      PackWithIcon(c.image());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const PeError& e) {
      EXPECT_EQ(e.Fault(), c.fault) << c.what << ": " << e.what();
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}

TEST(HostileImages, TheLinkedShapeItselfIsTaken) {
  // The table above changes one thing each in an image that is accepted.
  EXPECT_NO_THROW(PackWithIcon(MakeImage(LinkedShape())));
}

TEST(HostileImages, AWriteOutsideTheImageIsAnErrorNotAnOverflow) {
  std::string bytes(8, '\0');
  EXPECT_NO_THROW(PutU32(bytes, 4, 1));
  for (const std::size_t offset : {std::size_t{5}, std::size_t{8}, ~std::size_t{0}}) {
    try {
      PutU32(bytes, offset, 1);
      ADD_FAILURE() << "wrote at " << offset;
    } catch (const PeError& e) {
      EXPECT_EQ(e.Fault(), PeFault::RewriteBroken);
    }
  }
  EXPECT_EQ(bytes.size(), 8u);
}

}  // namespace
}  // namespace quillspan::pe
