/*
 * Builds a PE32 or PE32+ image in a string from an ImageShape: the headers go into a zeroed block,
 * the padded sections are appended behind it, and the totals and directory entries are filled in
 * afterwards. Memory addresses come from SectionRva and file offsets from the string's current
 * length, so the order of the appends decides the layout. OptionalHeaderU32 reads such an image
 * back through the same fixed PE header offset.
 */
#include "synthetic_image.h"

#include "pe/byte_io.h"

namespace quillspan::pe::test {
namespace {

constexpr std::size_t kPeOffset = 0x80;

}  // namespace

std::string MakeImage(const ImageShape& shape) {
  // 16 directories of 8 bytes follow 112 or 96 bytes of other fields: 112 + 128 = 240, 96 + 128 =
  // 224.
  const std::size_t optionalSize = shape.pe32Plus ? 240 : 224;
  std::string image(shape.sizeOfHeaders, '\0');
  image[0] = 'M', image[1] = 'Z';
  PutU32(image, 0x3C, kPeOffset);
  image.replace(kPeOffset, 4, std::string("PE\0\0", 4));
  const std::size_t coff = kPeOffset + 4;
  PutU16(image, coff, shape.pe32Plus ? 0x8664 : 0x14C);
  PutU16(image, coff + 2, static_cast<std::uint16_t>(shape.sections.size()));
  PutU16(image, coff + 16, static_cast<std::uint16_t>(optionalSize));
  PutU16(image, coff + 18, shape.pe32Plus ? 0x22 : 0x102);
  const std::size_t optional = coff + 20;
  PutU16(image, optional, shape.pe32Plus ? 0x20B : 0x10B);
  PutU32(image, optional + 32, kSectionAlignment);
  PutU32(image, optional + 36, kFileAlignment);
  PutU32(image, optional + 60, shape.sizeOfHeaders);
  PutU32(image, optional + (shape.pe32Plus ? 108 : 92), 16);
  const std::size_t directories = optional + (shape.pe32Plus ? 112 : 96);
  const std::size_t table = optional + optionalSize;

  std::uint32_t initialized = 0;
  for (std::size_t i = 0; i < shape.sections.size(); ++i) {
    const SyntheticSection& s = shape.sections[i];
    // The table has to end before sizeOfHeaders, where the first section's data starts. For PE32+
    // it begins at 0x188, so headers of 0x400 bytes hold at most 15 sections.
    const std::size_t header = table + 40 * i;
    std::string data = s.data;
    PadTo(data, kFileAlignment);
    image.replace(header, s.name.size(), s.name);
    PutU32(image, header + 8,
           s.virtualSize ? s.virtualSize : static_cast<std::uint32_t>(s.data.size()));
    PutU32(image, header + 12, SectionRva(i));
    PutU32(image, header + 16, static_cast<std::uint32_t>(data.size()));
    // The data will start at the current end of the image, so this is written before the append
    // below.
    PutU32(image, header + 20, static_cast<std::uint32_t>(image.size()));
    PutU32(image, header + 36, s.characteristics);
    if (s.characteristics & 0x40) initialized += static_cast<std::uint32_t>(data.size());
    image += data;
  }
  PutU32(image, optional + 8, initialized);
  PutU32(image, optional + 56, SectionRva(shape.sections.size()));
  for (const SyntheticDirectory& d : shape.directories) {
    // The rest is counted in unpadded data: 0x30 bytes with an offset of 0x10 give a size of 0x20.
    const std::uint32_t size =
        d.size ? d.size
               : static_cast<std::uint32_t>(shape.sections[d.section].data.size()) - d.offset;
    PutU32(image, directories + 8 * d.index, SectionRva(d.section) + d.offset);
    PutU32(image, directories + 8 * d.index + 4, size);
  }
  image += shape.behind;
  if (shape.checksum) {
    // Comes after every other write, since a later change would make the sum stale.
    PutU32(image, optional + 64, 1);
    PeImage withSum(image);
    withSum.UpdateChecksum();
    return withSum.Bytes();
  }
  return image;
}

std::string RelocationBlock(std::uint32_t pageRva) {
  std::string block;
  AppendU32(block, pageRva);
  // The block's whole size: 8 bytes of header and two 2-byte entries.
  AppendU32(block, 12);
  AppendU16(block, 0xA010);  // IMAGE_REL_BASED_DIR64 at offset 0x10
  AppendU16(block, 0);       // padding to 4 bytes
  return block;
}

std::uint32_t OptionalHeaderU32(const std::string& image, std::size_t offset) {
  const ByteReader reader(image, PeFault::NotAnExecutable);
  // 24 skips the 4-byte signature and the 20-byte COFF header, so offset 64 reads the checksum.
  return reader.U32(kPeOffset + 24 + offset);
}

}  // namespace quillspan::pe::test
