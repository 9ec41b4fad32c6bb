#pragma once
// Icons: the .ico file a publisher hands over, and the two kinds of resource an executable
// keeps an icon in (one RT_ICON per image, and the RT_GROUP_ICON that lists them).
//
//   .ico file         header: reserved u16 (0), type u16 (1), count u16
//                     count entries of 16 bytes: width u8, height u8, colours u8, reserved
//                       u8, planes u16, bits per pixel u16, size u32, file offset u32
//                     the images: each a PNG, or a bitmap (BITMAPINFOHEADER, XOR and AND
//                       masks) without its file header
//   RT_GROUP_ICON     the same header, then count entries of 14 bytes: the first 12 bytes
//                     of the file's entry, then the RT_ICON number of the image
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::pe {

struct IconImage {
  std::uint8_t width = 0;  // 0 means 256
  std::uint8_t height = 0;
  std::uint8_t colours = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitsPerPixel = 0;
  std::string data;  // PNG or bitmap bytes, as in the file
};

// An icon group holds at most this many images (our own limit, far above real icons).
inline constexpr std::size_t kMaxIconImages = 64;

// The images of an .ico file. Every count, offset and size is checked against the file;
// throws PeError (NotAnIcon, IconCutOff, IconWithoutImages, IconTooManyImages,
// IconImageOutside, IconImageNotPngOrBitmap, IconImagesShared when two entries' images
// overlap).
std::vector<IconImage> ParseIconFile(std::string_view file);

// An RT_GROUP_ICON for images stored as RT_ICON firstNumber, firstNumber + 1, ...
std::string EncodeIconGroup(const std::vector<IconImage>& images, std::uint16_t firstNumber);

struct IconGroupEntry {
  IconImage image;       // data left empty: it is in the RT_ICON
  std::uint16_t number;  // the RT_ICON holding the image
};

// Throws PeError(DamagedResources) for a group that is cut off or no group at all.
std::vector<IconGroupEntry> ParseIconGroup(std::string_view group);

}  // namespace quillspan::pe
