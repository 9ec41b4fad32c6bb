// Rewriting the resource tree of PE32 and PE32+ images: the relocations move behind the
// new tree and every header field that depends on them follows; what cannot be moved
// safely is refused with its own fault.
#include "pe/resource_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "pe/byte_io.h"
#include "pe/pe_error.h"
#include "pe/resource_edit.h"
#include "pe/utf16.h"
#include "synthetic_image.h"

namespace quillspan::pe {
namespace {

using test::ImageShape;
using test::MakeImage;
using test::SectionRva;

// Offsets from the start of the optional header. They serve both formats: PE32+ drops one 4-byte
// field before them but widens the image base by 4 bytes.
constexpr std::size_t kInitializedDataField = 8;
constexpr std::size_t kSizeOfImageField = 56;

Resource Make(std::uint16_t type, std::uint16_t name, std::string data,
              std::uint16_t language = 0) {
  return {ResourceId::Number(type), ResourceId::Number(name), language, 0, std::move(data)};
}

// The data can be plain text here, because these tests hand images straight to the resource calls
// and never go through ParseIconFile.
IconImage Image(std::uint8_t size, std::string data) {
  return {size, size, 0, 1, 32, std::move(data)};
}

// The group counts its images from 1, so it names the icon resources 1 and 2 above it; changing
// one set of numbers without the other would leave the group pointing at nothing. Five resources
// in all, which the rewriting test counts on.
std::vector<Resource> StubLikeResources() {
  std::vector<Resource> resources = {
      Make(kManifestType, 1, "<assembly/>"),
      Make(kIconType, 1, "first image"),
      Make(kIconType, 2, "second image"),
      Make(kGroupIconType, 1,
           EncodeIconGroup({Image(16, "first image"), Image(32, "second image")}, 1)),
  };
  VersionInfo ours;
  ours.strings = {{u"ProductName", u"Quillspan"}};
  resources.push_back(Make(kVersionType, 1, EncodeVersionInfo(ours)));
  return resources;
}

// .text, .rsrc holding resources, .reloc with one block for the page of .text.
ImageShape StubLikeShape(bool pe32Plus, const std::vector<Resource>& resources) {
  // Data entries hold addresses in the loaded image, not offsets in the tree, so the tree is laid
  // out for the very place its section gets, SectionRva(1). The directories name their sections by
  // index, so a change to the order of the sections must be followed there.
  ImageShape shape;
  shape.pe32Plus = pe32Plus;
  shape.sections = {
      {".text", std::string(0x180, '\xCC'), 0x60000020},
      {".rsrc", LayOutResources(resources, SectionRva(1))},
      {".reloc", test::RelocationBlock(SectionRva(0)), 0x42000040},
  };
  shape.directories = {{kResourceDirectory, 1}, {kBaseRelocationDirectory, 2}};
  return shape;
}

// The parameter is true for PE32+ and false for PE32.
class ResourceSection : public testing::TestWithParam<bool> {};

// Reads an image, gives it a larger icon and another version, and checks the result in three
// steps: the headers and sections, the resources read back, and the return to the original bytes
// when the first resources are put in again.
TEST_P(ResourceSection, ALargerTreePushesTheRelocationsBackAndTheHeadersFollow) {
  const std::string original = MakeImage(StubLikeShape(GetParam(), StubLikeResources()));
  const PeImage before(original);
  ASSERT_EQ(before.IsPe32Plus(), GetParam());
  std::vector<Resource> resources = ReadResources(before);
  ASSERT_EQ(resources.size(), 5u);

  // Over a page of icon: the relocations move from the fourth page to the fifth.
  const std::vector<IconImage> icon = {Image(48, std::string(5000, 'p')), Image(16, "small")};
  ReplaceMainIcon(resources, icon);
  VersionInfo theirs;
  theirs.productVersion = {2, 5, 0, 1};
  theirs.strings = {{u"ProductName", u"Ferramenta \u00C1gil"}};
  ReplaceVersion(resources, theirs);
  const std::string rewritten = ReplaceResources(before, resources);

  const PeImage after(rewritten);
  const Section& rsrc = after.Sections()[1];
  const Section& reloc = after.Sections()[2];
  EXPECT_EQ(rsrc.virtualAddress, SectionRva(1));
  EXPECT_GT(rsrc.virtualSize, 5000u);
  // The virtual size is the tree's exact length; in the file the section is filled up to the file
  // alignment.
  EXPECT_EQ(rsrc.rawSize, AlignUp(rsrc.virtualSize, test::kFileAlignment));
  // The tree now takes two pages, so the third section starts where a fourth would have started
  // before.
  EXPECT_EQ(reloc.virtualAddress, SectionRva(3));
  EXPECT_EQ(reloc.rawOffset, rsrc.rawOffset + rsrc.rawSize);
  // The block moves but its bytes stay the same: it names the page of .text, which has not moved.
  EXPECT_EQ(*after.At(reloc.virtualAddress, 12), test::RelocationBlock(SectionRva(0)));
  EXPECT_EQ(after.Directory(kBaseRelocationDirectory).rva, SectionRva(3));
  EXPECT_EQ(after.Directory(kBaseRelocationDirectory).size, 12u);
  EXPECT_EQ(after.Directory(kResourceDirectory).rva, SectionRva(1));
  EXPECT_EQ(after.Directory(kResourceDirectory).size, rsrc.virtualSize);
  // The relocations fill less than a page from SectionRva(3), so the image ends at SectionRva(4).
  EXPECT_EQ(test::OptionalHeaderU32(rewritten, kSizeOfImageField), SectionRva(4));
  // Of the sections counted as initialized data only .rsrc changes its raw size, so the total
  // changes by that difference and no more.
  EXPECT_EQ(test::OptionalHeaderU32(rewritten, kInitializedDataField),
            test::OptionalHeaderU32(original, kInitializedDataField) + rsrc.rawSize -
                before.Sections()[1].rawSize);
  // The last section ends with the file: nothing is left over behind it.
  EXPECT_EQ(after.SectionsEnd(), rewritten.size());
  EXPECT_EQ(rewritten.substr(before.Sections()[0].rawOffset, before.Sections()[0].rawSize),
            original.substr(before.Sections()[0].rawOffset, before.Sections()[0].rawSize));
  // Works the checksum out again on another image of the same bytes. Had ReplaceResources left the
  // old sum in place, this would change the bytes and the comparison would fail.
  PeImage summed(rewritten);
  summed.UpdateChecksum();
  EXPECT_EQ(summed.Bytes(), rewritten) << "the checksum was not brought up to date";

  const std::vector<Resource> read = ReadResources(after);
  const auto shown = FindMainIcon(read);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 2u);
  EXPECT_EQ((*shown)[0].data, icon[0].data);
  EXPECT_EQ((*shown)[0].width, 48);
  EXPECT_EQ((*shown)[1].data, "small");
  const auto version = FindVersion(read);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Find(u"ProductName"), u"Ferramenta \u00C1gil");
  EXPECT_EQ(version->productVersion, (VersionNumber{2, 5, 0, 1}));
  // The tree is kept in ascending order of type, as Windows expects. Icons have type 3, the lowest
  // here, so they come first although the list given to the first layout began with the manifest.
  EXPECT_EQ(read.front().type, ResourceId::Number(kIconType));
  // Exactly one: the manifest is neither lost nor written twice.
  EXPECT_EQ(std::count_if(read.begin(), read.end(),
                          [](const Resource& r) {
                            return r.type == ResourceId::Number(kManifestType) &&
                                   r.data == "<assembly/>";
                          }),
            1);

  // Back to the first tree: the same bytes as the image the linker-like layout made.
  EXPECT_EQ(ReplaceResources(after, ReadResources(before)), original);
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, ResourceSection, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

// The first group is the one shown. Its images 1 and 2 go with it, while image 5, which the second
// group names, has to stay.
TEST(ResourceEdit, TheShownGroupIsReplacedAndOtherIconsStay) {
  std::vector<Resource> resources = StubLikeResources();
  resources.push_back(Make(kIconType, 5, "other image"));
  resources.push_back(Make(kGroupIconType, 2, EncodeIconGroup({Image(32, "other image")}, 5)));
  ReplaceMainIcon(resources, {Image(16, "new")});

  const auto shown = FindMainIcon(resources);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ((*shown)[0].data, "new");
  std::vector<std::uint16_t> icons;
  for (const Resource& r : resources) {
    if (r.type == ResourceId::Number(kIconType)) icons.push_back(r.name.number);
  }
  // The new image gets 6, past the 5 still in use. Taking 5 again would make the second group show
  // the wrong picture.
  EXPECT_EQ(icons, (std::vector<std::uint16_t>{5, 6}));
  const auto groups = std::count_if(resources.begin(), resources.end(), [](const Resource& r) {
    return r.type == ResourceId::Number(kGroupIconType);
  });
  // Still two: the shown group is replaced in place of being joined by a third.
  EXPECT_EQ(groups, 2);
}

// Starting from an empty list, the three resources are the icon image, the group that names it and
// the version.
TEST(ResourceEdit, AnImageWithoutResourcesForThemGetsTheFirstNumbers) {
  std::vector<Resource> resources;
  ReplaceMainIcon(resources, {Image(16, "a")});
  ReplaceVersion(resources, VersionInfo{});
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_TRUE(FindMainIcon(resources));
  EXPECT_TRUE(FindVersion(resources));
}

// One way to spoil an image that is otherwise accepted: change edits the shape before it is built,
// and fault is the reason expected for it.
struct Refusal {
  const char* what;
  std::function<void(ImageShape&)> change;
  PeFault fault;
};

TEST(ResourceSectionRefusal, WhatCannotMoveSafelyIsRefusedWithItsReason) {
  const Refusal refusals[] = {
      {"a signature",
       [](ImageShape& s) {
         s.directories.push_back({kSecurityDirectory, 2});
       },
       PeFault::Signed},
      {"a package behind the sections", [](ImageShape& s) { s.behind = "package bytes"; },
       PeFault::DataBehindSections},
      {"a data section behind the resources",
       [](ImageShape& s) {
         // The new section goes in at index 2 and pushes .reloc to 3, so the relocation directory
         // has to follow. Otherwise it would point at .data2 and the case would test something
         // else.
         s.sections.insert(s.sections.begin() + 2, {".data2", "x"});
         s.directories[1].section = 3;
       },
       PeFault::UnmovableSection},
      {"the imports in the relocations' section",
       [](ImageShape& s) {
         // Directory 1 is the import table, placed at the start of section 2 with 4 bytes. Imports
         // hold addresses of their own, so the section can no longer be moved as if it held
         // relocations alone.
         s.directories.push_back({1, 2, 0, 4});
       },
       PeFault::UnmovableSection},
      {"a relocation into the resources",
       [](ImageShape& s) { s.sections[2].data += test::RelocationBlock(SectionRva(1)); },
       PeFault::RelocationsIntoMoved},
      {"no resource directory", [](ImageShape& s) { s.directories.erase(s.directories.begin()); },
       PeFault::NoResources},
      {"a tree in the middle of its section",
       [](ImageShape& s) {
         // The tree is laid out for an address 16 bytes further on and the directory points there
         // too, so it reads correctly; only its place in the section is unusual.
         s.sections[1].data =
             std::string(16, '\0') + LayOutResources(StubLikeResources(), SectionRva(1) + 16);
         s.directories[0].offset = 16;
       },
       PeFault::ResourcesNotAlone},
  };
  for (const bool pe32Plus : {false, true}) {
    for (const Refusal& r : refusals) {
      // A fresh shape for each case, since change edits it in place and the changes would
      // otherwise add up.
      ImageShape shape = StubLikeShape(pe32Plus, StubLikeResources());
      r.change(shape);
      // Built outside the try block: each of these images must still be readable, and the refusal
      // has to come from ReplaceResources.
      const PeImage image(MakeImage(shape));
      try {
        // The resources are the ones the shape started with, so the refusal depends on the image's
        // layout and not on a tree that has grown.
        ReplaceResources(image, StubLikeResources());
        ADD_FAILURE() << r.what << ": accepted";
      } catch (const PeError& e) {
        EXPECT_EQ(e.Fault(), r.fault) << r.what << ": " << e.what();
      }
    }
  }
}

// Follows the first entry of each level of the tree to the first data entry; returns the
// file offsets of the root's first entry and of that data entry.
std::pair<std::size_t, std::size_t> FirstPath(const std::string& image) {
  const PeImage pe(image);
  // Offsets in the tree count from its start, which here is the start of .rsrc, the second
  // section.
  const std::size_t base = pe.Sections()[1].rawOffset;
  const ByteReader r(image, PeFault::DamagedResources);
  // A table has a 16-byte header and then entries of 8 bytes, the number or name first and the
  // target 4 bytes later. The first target is therefore at 16 + 4 = 20.
  std::uint32_t target = r.U32(base + 20);
  // The high bit only says that the target is another table, so it is masked off to get the
  // offset. The steps go from types to names to languages; the last target is a data entry, which
  // has no high bit, and is used below as it is.
  target = r.U32(base + (target & 0x7FFFFFFF) + 20);
  target = r.U32(base + (target & 0x7FFFFFFF) + 20);
  return {base + 16, base + target};
}

TEST(ResourceTreeReading, ATreeReachingOutsideItsSectionOrNestingWronglyIsDamaged) {
  const std::string good = MakeImage(StubLikeShape(true, StubLikeResources()));
  const auto [rootEntry, dataEntry] = FirstPath(good);
  // Each case overwrites one 32-bit field. At rootEntry + 4, 0x00000100 lacks the high bit and so
  // claims data where a table belongs, while 0x8000FFF0 claims a table at 0xFFF0, past the tree.
  // The same value at rootEntry itself is a name's offset. A data entry begins with its address,
  // and its size follows 4 bytes later.
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  } damages[] = {
      {"data at the type level", rootEntry + 4, 0x00000100},
      {"a table past the tree", rootEntry + 4, 0x8000FFF0},
      {"a name past the tree", rootEntry, 0x8000FFF0},
      {"data outside every section", dataEntry, 0x00900000},
      {"data longer than its section", dataEntry + 4, 0x00010000},
  };
  for (const auto& d : damages) {
    // Damages a copy, so that every case starts from the sound image.
    std::string image = good;
    PutU32(image, d.offset, d.value);
    try {
      ReadResources(PeImage(image));
      ADD_FAILURE() << d.what << ": read";
    } catch (const PeError& e) {
      EXPECT_EQ(e.Fault(), PeFault::DamagedResources) << d.what;
    }
  }
}

TEST(PeImageReading, FilesThatAreNoImageOrCutOffAreRefused) {
  const std::string good = MakeImage(StubLikeShape(false, StubLikeResources()));
  // The PE signature is at 0x80 and the optional header at 0x98, behind 4 bytes of signature and
  // 20 of file header. Cutting at 0xA0 leaves 8 bytes of the optional header. The bytes 07 01 read
  // as 0x0107, which is neither PE32 (0x10B) nor PE32+ (0x20B). In the last case the headers are
  // whole but a section runs past the end of the file, hence the other fault.
  const struct {
    const char* what;
    std::string bytes;
    PeFault fault;
  } cases[] = {
      {"empty", "", PeFault::NotAnExecutable},
      {"text", "just some text, long enough to hold a header pointer at 0x3C......",
       PeFault::NotAnExecutable},
      {"headers cut off", good.substr(0, 0xA0), PeFault::NotAnExecutable},
      {"no PE signature", std::string(good).replace(0x80, 2, "NE"), PeFault::NotAnExecutable},
      {"an unknown optional header", std::string(good).replace(0x98, 2, "\x07\x01"),
       PeFault::NotAnExecutable},
      {"the last section cut off", good.substr(0, good.size() - 0x100), PeFault::DamagedSections},
  };
  for (const auto& c : cases) {
    try {
      // The constructor does the checking, so no further call is needed to have the file refused.
      PeImage image(c.bytes);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const PeError& e) {
      EXPECT_EQ(e.Fault(), c.fault) << c.what;
    }
  }
}

}  // namespace
}  // namespace quillspan::pe
