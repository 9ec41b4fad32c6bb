// .ico files as a publisher hands them over: every count, offset and size is checked, and
// each kind of damage has its own fault.
#include "pe/icon_file.h"

#include <gtest/gtest.h>

#include "pe/byte_io.h"
#include "pe/pe_error.h"

namespace quillspan::pe {
namespace {

// The length of 16 is given because the literal holds zero bytes, which would end it early: 8
// bytes of PNG signature, a chunk length of 13 and the chunk's name. The 17 zeros stand in for the
// 13 bytes of that chunk and its 4-byte checksum, so the image is 33 bytes long.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(17, '\0');

// A 40-byte header (16 bytes of fields, then 24 zeros) and 1088 bytes of pixels: 1024 of colour
// and 64 of mask, whose 16-bit rows are padded to 4 bytes. Only the header's depth follows bits;
// the pixels stay those of 32 bits.
std::string Bitmap(std::uint16_t bits = 32) {
  std::string header;
  AppendU32(header, 40);
  AppendU32(header, 16);  // width
  AppendU32(header, 32);  // height of the colour and mask bitmaps together
  AppendU16(header, 1);   // planes
  AppendU16(header, bits);
  header.append(24, '\0');
  return header + std::string(16 * 16 * 4 + 16 * 4, '\x7F');
}

// An .ico of the images, each entry as given (offsets worked out unless overridden).
struct Entry {
  std::string image;
  std::uint8_t size = 16;
  // A negative offset or length means "work it out". Zero is a real override, and 64 bits keep
  // 0xFFFFFFFF apart from -1.
  std::int64_t offset = -1;
  std::int64_t length = -1;
};

std::string Icon(const std::vector<Entry>& entries, std::uint16_t kind = 1) {
  std::string file;
  AppendU16(file, 0);
  AppendU16(file, kind);
  AppendU16(file, static_cast<std::uint16_t>(entries.size()));
  // The images start behind the 6-byte header and the 16-byte entries: at 22 for one entry, at 38
  // for two.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  std::string images;
  for (const Entry& e : entries) {
    file += static_cast<char>(e.size);
    file += static_cast<char>(e.size);
    file += std::string("\0\0", 2);
    AppendU16(file, 1);
    // The entry says 32 bits whatever its image holds, so a bitmap of 3 bits can be noticed only
    // from its own header.
    AppendU16(file, 32);
    AppendU32(file, static_cast<std::uint32_t>(e.length >= 0 ? e.length : e.image.size()));
    AppendU32(file, static_cast<std::uint32_t>(e.offset >= 0 ? e.offset : offset));
    // Moves on by the bytes really written, not by an overridden length, so that one false entry
    // leaves the offsets of the later ones right.
    offset += static_cast<std::uint32_t>(e.image.size());
    images += e.image;
  }
  return file + images;
}

TEST(IconFile, PngAndBitmapImagesAreTakenAsTheyAre) {
  const std::string file = Icon({{kPng, 48}, {Bitmap(), 16}});
  const std::vector<IconImage> images = ParseIconFile(file);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].data, kPng);
  EXPECT_EQ(images[0].width, 48);
  EXPECT_EQ(images[1].data, Bitmap());
  EXPECT_EQ(images[1].bitsPerPixel, 32);

  // The group lists them under consecutive numbers, with the file's sizes and depths.
  const std::vector<IconGroupEntry> group = ParseIconGroup(EncodeIconGroup(images, 7));
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].number, 7);
  EXPECT_EQ(group[1].number, 8);
  EXPECT_EQ(group[0].image.width, 48);
  EXPECT_EQ(group[1].image.planes, 1);
}

TEST(IconFile, DamagedOrForeignFilesAreRefusedWithTheirReason) {
  const std::string good = Icon({{kPng}});
  // One image over the limit, each entry with its own bytes, so that the count is the only thing
  // wrong.
  std::vector<Entry> tooMany(kMaxIconImages + 1, Entry{kPng});
  // The sound file is 55 bytes: 6 of header, 16 of entry, 33 of image. Cut to 14 it ends inside
  // the entry. The size that wraps would give 22 + 0xFFFFFFFF = 21 in 32 bits, an end that looks
  // to be inside the file. The shared cases aim at 38, the first image of two, or at 78, inside
  // it.
  const struct {
    const char* what;
    std::string file;
    PeFault fault;
  } cases[] = {
      {"an empty file", "", PeFault::NotAnIcon},
      {"a PNG file", kPng, PeFault::NotAnIcon},
      {"a cursor", Icon({{kPng}}, 2), PeFault::NotAnIcon},
      {"a header cut short", good.substr(0, 4), PeFault::IconCutOff},
      {"no images", Icon({}), PeFault::IconWithoutImages},
      {"too many images", Icon(tooMany), PeFault::IconTooManyImages},
      {"entries cut off", good.substr(0, 14), PeFault::IconCutOff},
      {"an image cut off", good.substr(0, good.size() - 1), PeFault::IconCutOff},
      {"an image past the end", Icon({{kPng, 16, 0x10000}}), PeFault::IconImageOutside},
      {"an image over the header", Icon({{kPng, 16, 2}}), PeFault::IconImageOutside},
      {"an image of no bytes", Icon({{kPng, 16, -1, 0}}), PeFault::IconImageOutside},
      {"a size that wraps", Icon({{kPng, 16, -1, 0xFFFFFFFF}}), PeFault::IconCutOff},
      {"text for an image", Icon({{std::string(40, 'x')}}), PeFault::IconImageNotPngOrBitmap},
      {"a bitmap of 3 bits", Icon({{Bitmap(3)}}), PeFault::IconImageNotPngOrBitmap},
      {"a bitmap header cut off", Icon({{Bitmap().substr(0, 30)}}),
       PeFault::IconImageNotPngOrBitmap},
      {"two entries of one image", Icon({{kPng}, {"", 32, 38, std::int64_t(kPng.size())}}),
       PeFault::IconImagesShared},
      {"an image inside another", Icon({{Bitmap()}, {"", 32, 38 + 40, 100}}),
       PeFault::IconImagesShared},
  };
  for (const auto& c : cases) {
    try {
      ParseIconFile(c.file);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const PeError& e) {
      EXPECT_EQ(e.Fault(), c.fault) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace quillspan::pe
