#include "signed_image.h"

#include <algorithm>
#include <string_view>

#include "errors.h"
#include "record_reader.h"

namespace quillspan {
namespace {

// Offsets within the PE headers (Microsoft's "PE Format" document).
constexpr std::int64_t kNewHeaderPointer = 0x3C;  // e_lfanew in the DOS header
constexpr std::int64_t kFileHeaderSize = 20;      // COFF header after "PE\0\0"
constexpr std::int64_t kOptionalSizeField = 16;   // SizeOfOptionalHeader in the COFF header
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::int64_t kDirectoryEntrySize = 8;

class HeaderBytes {
 public:
  explicit HeaderBytes(ByteSource& source) : source_(source), size_(source.Size()) {}
  std::int64_t Size() const { return size_; }

  // False when the bytes lie (partly) outside the file.
  bool Read(std::int64_t offset, void* buffer, std::size_t count) {
    if (offset < 0 || offset > size_ || static_cast<std::int64_t>(count) > size_ - offset) {
      return false;
    }
    source_.Seek(offset);
    // The image's end decides where the trailer lies; ReadUpTo itself never throws for a cut.
    return RecordReader(source_, TruncatedPackageError::Region::Trailer).ReadUpTo(buffer, count) == count;
  }
  bool U16(std::int64_t offset, std::uint32_t& value) {
    unsigned char b[2];
    if (!Read(offset, b, 2)) return false;
    value = b[0] | (std::uint32_t(b[1]) << 8);
    return true;
  }
  bool U32(std::int64_t offset, std::uint32_t& value) {
    unsigned char b[4];
    if (!Read(offset, b, 4)) return false;
    value = b[0] | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
            (std::uint32_t(b[3]) << 24);
    return true;
  }

 private:
  ByteSource& source_;
  std::int64_t size_;
};

struct PeFacts {
  std::uint32_t certificateAddress = 0;
  std::uint32_t certificateLength = 0;
  std::int64_t sectionsEnd = 0;
};

// The end of the last section's raw data; 0 when the section table is out of reach.
std::int64_t SectionsEnd(HeaderBytes& file, std::int64_t table, std::uint32_t count) {
  constexpr std::uint32_t kMaxSections = 96;  // the loader's own limit
  constexpr std::int64_t kSectionHeaderSize = 40;
  if (count > kMaxSections) return 0;
  std::int64_t end = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t rawSize = 0, rawOffset = 0;
    const std::int64_t section = table + i * kSectionHeaderSize;
    if (!file.U32(section + 16, rawSize) || !file.U32(section + 20, rawOffset)) return 0;
    if (rawSize > 0) end = std::max(end, std::int64_t(rawOffset) + rawSize);
  }
  return end;
}

// The security directory's file offset and length; false when the file is no PE or its
// headers do not reach that far.
bool ReadPeFacts(HeaderBytes& file, PeFacts& facts) {
  char mz[2];
  std::uint32_t peOffset = 0;
  if (!file.Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z') return false;
  if (!file.U32(kNewHeaderPointer, peOffset)) return false;
  char signature[4];
  if (!file.Read(peOffset, signature, 4) ||
      std::string_view(signature, 4) != std::string_view("PE\0\0", 4)) {
    return false;
  }
  const std::int64_t fileHeader = std::int64_t(peOffset) + 4;
  const std::int64_t optional = fileHeader + kFileHeaderSize;
  std::uint32_t optionalSize = 0, magic = 0;
  if (!file.U16(fileHeader + kOptionalSizeField, optionalSize) || !file.U16(optional, magic)) {
    return false;
  }
  std::int64_t countField, directories;
  if (magic == kPe32Magic) {
    countField = 92, directories = 96;
  } else if (magic == kPe32PlusMagic) {
    countField = 108, directories = 112;
  } else {
    return false;
  }
  std::uint32_t count = 0;
  const std::int64_t entry = directories + kSecurityDirectory * kDirectoryEntrySize;
  if (!file.U32(optional + countField, count) || count <= kSecurityDirectory ||
      entry + kDirectoryEntrySize > optionalSize) {
    return false;
  }
  if (!file.U32(optional + entry, facts.certificateAddress) ||
      !file.U32(optional + entry + 4, facts.certificateLength)) {
    return false;
  }
  std::uint32_t sections = 0;
  if (file.U16(fileHeader + 2, sections)) {
    facts.sectionsEnd = SectionsEnd(file, optional + optionalSize, sections);
  }
  return true;
}

}  // namespace

SignedImageEnd FindSignedImageEnd(ByteSource& source) {
  HeaderBytes file(source);
  SignedImageEnd result{file.Size(), false, 0};
  PeFacts facts;
  if (!ReadPeFacts(file, facts)) return result;
  result.sectionsEnd = facts.sectionsEnd;
  const std::uint32_t address = facts.certificateAddress, length = facts.certificateLength;
  if (address == 0 || length == 0) return result;
  if (std::int64_t(address) + std::int64_t(length) != file.Size()) {
    throw PackageError(
        "the file goes on past its certificate table, or the table is cut off: the bytes "
        "outside the signature are not read");
  }
  result.end = address;
  result.hasCertificate = true;
  return result;
}

std::int64_t FindSectionsEnd(ByteSource& source) {
  HeaderBytes file(source);
  PeFacts facts;
  return ReadPeFacts(file, facts) ? facts.sectionsEnd : 0;
}

}  // namespace quillspan
