#include "package_recognition.h"

#include <string_view>

#include "errors.h"
#include "format.h"
#include "package_header.h"
#include "record_reader.h"
#include "signed_image.h"

namespace quillspan {
namespace {

// A whole read of count bytes at offset, false when any of them lies outside the file.
bool ReadAt(ByteSource& source, std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0 || offset > source.Size() - static_cast<std::int64_t>(count)) return false;
  source.Seek(offset);
  return RecordReader(source, TruncatedPackageError::Region::Header).ReadUpTo(buffer, count) ==
         count;
}

// DataStart (4 bytes), then the tag's length byte and the tag word.
bool TaggedHeaderAt(ByteSource& source, std::int64_t headerOffset) {
  char tag[1 + kTagLength];
  if (headerOffset <= 0 || !ReadAt(source, headerOffset + 4, tag, sizeof tag)) return false;
  return static_cast<std::uint8_t>(tag[0]) == kTagLength &&
         IsVersionTagText(std::string_view(tag + 1, kTagLength));
}

// The HeaderOffset stored in the 4 bytes before end; 0 when there are none.
std::int64_t TrailerBefore(ByteSource& source, std::int64_t end) {
  unsigned char bytes[kTrailerSize];
  if (!ReadAt(source, end - static_cast<std::int64_t>(kTrailerSize), bytes, kTrailerSize)) return 0;
  return static_cast<std::int32_t>(bytes[0] | (std::uint32_t(bytes[1]) << 8) |
                                   (std::uint32_t(bytes[2]) << 16) |
                                   (std::uint32_t(bytes[3]) << 24));
}

}  // namespace

bool CarriesPackageHeader(ByteSource& source) {
  if (TaggedHeaderAt(source, TrailerBefore(source, source.Size()))) return true;
  try {
    const SignedImageEnd image = FindSignedImageEnd(source);
    if (image.hasCertificate && TaggedHeaderAt(source, TrailerBefore(source, image.end))) {
      return true;
    }
  } catch (const PackageError&) {
    // Bytes behind a signature: the sections' end below is still worth a look.
  }
  return TaggedHeaderAt(source, FindSectionsEnd(source));
}

}  // namespace quillspan
