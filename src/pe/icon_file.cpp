#include "icon_file.h"

#include <algorithm>
#include <utility>

#include "byte_io.h"
#include "pe_error.h"

namespace quillspan::pe {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::uint16_t kIconKind = 1;  // 2 would be a cursor
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; later versions are larger

// A PNG with its IHDR chunk first, or a bitmap with a BITMAPINFOHEADER (or a later,
// larger version of it) of one plane and a bit depth bitmaps have.
bool IsPngOrBitmap(std::string_view image) {
  if (image.substr(0, 8) == kPngSignature) {
    // The 24 bytes are the signature (8), the chunk's length and type (4 each), and the width and
    // height (8). The size test comes first because substr throws when it starts past the end.
    return image.size() >= 24 && image.substr(12, 4) == "IHDR";
  }
  const ByteReader bitmap(image, PeFault::IconImageNotPngOrBitmap);
  // Once these 40 bytes are there, the reads below cannot throw; a short image yields false and
  // the caller picks the fault.
  if (!bitmap.Holds(0, kInfoHeaderSize)) return false;
  const std::uint32_t headerSize = bitmap.U32(0);
  const std::uint16_t planes = bitmap.U16(12);
  const std::uint16_t bits = bitmap.U16(14);
  const bool knownDepth =
      bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  return headerSize >= kInfoHeaderSize && headerSize <= image.size() && planes == 1 && knownDepth;
}

}  // namespace

std::vector<IconImage> ParseIconFile(std::string_view file) {
  const ByteReader icon(file, PeFault::IconCutOff);
  if (!icon.Holds(0, kHeaderSize)) {
    throw PeError(file.empty() ? PeFault::NotAnIcon : PeFault::IconCutOff);
  }
  if (icon.U16(0) != 0 || icon.U16(2) != kIconKind) throw PeError(PeFault::NotAnIcon);
  const std::size_t count = icon.U16(4);
  if (count == 0) throw PeError(PeFault::IconWithoutImages);
  if (count > kMaxIconImages) throw PeError(PeFault::IconTooManyImages);
  const std::uint64_t headersEnd = kHeaderSize + count * kFileEntrySize;
  if (!icon.Holds(0, headersEnd)) throw PeError(PeFault::IconCutOff);

  std::vector<IconImage> images;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;  // of each image in the file
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kFileEntrySize;
    IconImage image;
    image.width = icon.U8(entry);
    image.height = icon.U8(entry + 1);
    image.colours = icon.U8(entry + 2);
    image.planes = icon.U16(entry + 4);
    image.bitsPerPixel = icon.U16(entry + 6);
    const std::uint32_t size = icon.U32(entry + 8);
    const std::uint32_t offset = icon.U32(entry + 12);
    if (size == 0 || offset < headersEnd) throw PeError(PeFault::IconImageOutside);
    if (!icon.Holds(offset, size)) {
      // An image that starts inside the file but runs past its end is a cut-off file.
      throw PeError(offset < file.size() ? PeFault::IconCutOff : PeFault::IconImageOutside);
    }
    extents.emplace_back(offset, std::uint64_t(offset) + size);
    images.push_back(std::move(image));
  }
  // Each image goes into the executable on its own: entries that share bytes would
  // multiply them there, and no icon editor writes such a file. Checked before anything
  // is copied.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sorted = extents;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].first < sorted[i - 1].second) throw PeError(PeFault::IconImagesShared);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto [start, end] = extents[i];
    images[i].data = std::string(icon.Bytes(start, end - start));
    if (!IsPngOrBitmap(images[i].data)) throw PeError(PeFault::IconImageNotPngOrBitmap);
  }
  return images;
}

std::string EncodeIconGroup(const std::vector<IconImage>& images, std::uint16_t firstNumber) {
  std::string group;
  AppendU16(group, 0);
  AppendU16(group, kIconKind);
  AppendU16(group, static_cast<std::uint16_t>(images.size()));
  std::uint16_t number = firstNumber;
  for (const IconImage& image : images) {
    group += static_cast<char>(image.width);
    group += static_cast<char>(image.height);
    group += static_cast<char>(image.colours);
    group += '\0';
    AppendU16(group, image.planes);
    AppendU16(group, image.bitsPerPixel);
    AppendU32(group, static_cast<std::uint32_t>(image.data.size()));
    // Numbers follow the order of the vector. The caller must leave enough room above firstNumber,
    // since a 16-bit number would wrap to 0 after 65535.
    AppendU16(group, number++);
  }
  return group;
}

std::vector<IconGroupEntry> ParseIconGroup(std::string_view group) {
  const ByteReader reader(group, PeFault::DamagedResources);
  if (reader.U16(0) != 0 || reader.U16(2) != kIconKind) reader.Fail();
  // The count is not compared with kMaxIconImages here; one that promises more entries than there
  // are bytes ends in a throw at the first missing field.
  const std::size_t count = reader.U16(4);
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kGroupEntrySize;
    IconGroupEntry entry;
    entry.image.width = reader.U8(at);
    entry.image.height = reader.U8(at + 1);
    entry.image.colours = reader.U8(at + 2);
    entry.image.planes = reader.U16(at + 4);
    entry.image.bitsPerPixel = reader.U16(at + 6);
    // The size at byte 8 of the entry is passed over, as the length of the icon resource itself
    // tells it. For the second entry, at = 6 + 14 = 20 and the number is at byte 32.
    entry.number = reader.U16(at + 12);
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace quillspan::pe
