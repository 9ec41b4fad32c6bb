#include "pe_image.h"

#include <algorithm>

#include "byte_io.h"
#include "pe_error.h"

namespace quillspan::pe {
namespace {

// Offsets from Microsoft's "PE Format": the DOS header's pointer to the PE signature, the
// COFF header's fields, the optional header's fields (the same in PE32 and PE32+ up to
// the checksum), and the size of one section header.
constexpr std::size_t kNewHeaderPointer = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
// This field and the next count from the start of the COFF header; those from
// kSectionAlignmentField to kChecksumField count from the optional header.
constexpr std::size_t kSectionCountField = 2;
constexpr std::size_t kOptionalSizeField = 16;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kSectionAlignmentField = 32;
constexpr std::size_t kFileAlignmentField = 36;
constexpr std::size_t kInitializedDataField = 8;
constexpr std::size_t kSizeOfImageField = 56;
constexpr std::size_t kSizeOfHeadersField = 60;
constexpr std::size_t kChecksumField = 64;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kMaxSections = 96;  // the loader's own limit

}  // namespace

PeImage::PeImage(std::string bytes) : bytes_(std::move(bytes)) {
  const ByteReader file(bytes_, PeFault::NotAnExecutable);
  if (file.Bytes(0, 2) != "MZ") file.Fail();
  const std::uint32_t peOffset = file.U32(kNewHeaderPointer);
  if (file.Bytes(peOffset, 4) != std::string_view("PE\0\0", 4)) file.Fail();
  const std::size_t coff = std::size_t(peOffset) + 4;
  const std::uint32_t sectionCount = file.U16(coff + kSectionCountField);
  const std::uint32_t optionalSize = file.U16(coff + kOptionalSizeField);
  optionalHeader_ = coff + kCoffHeaderSize;
  const std::uint16_t magic = file.U16(optionalHeader_);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) file.Fail();
  pe32Plus_ = magic == kPe32PlusMagic;
  const std::size_t countField = pe32Plus_ ? 108 : 92;
  directories_ = optionalHeader_ + (pe32Plus_ ? 112 : 96);
  if (countField + 4 > optionalSize) file.Fail();
  directoryCount_ = std::min<std::uint32_t>(file.U32(optionalHeader_ + countField),
                                            (optionalSize - (directories_ - optionalHeader_)) / 8);
  sectionAlignment_ = file.U32(optionalHeader_ + kSectionAlignmentField);
  fileAlignment_ = file.U32(optionalHeader_ + kFileAlignmentField);
  // Both are powers of two, the file alignment from 512 to 64 KiB in images the loader
  // takes (smaller in the rare image whose sections sit at their own RVAs).
  auto powerOfTwo = [](std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!powerOfTwo(sectionAlignment_) || !powerOfTwo(fileAlignment_) ||
      fileAlignment_ > sectionAlignment_) {
    file.Fail();
  }

  sectionTable_ = optionalHeader_ + optionalSize;
  sizeOfHeaders_ = file.U32(optionalHeader_ + kSizeOfHeadersField);
  const ByteReader table(bytes_, PeFault::DamagedSections);
  if (sectionCount > kMaxSections) table.Fail();
  sectionTableEnd_ = sectionTable_ + std::size_t{sectionCount} * kSectionHeaderSize;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = sectionTable_ + i * kSectionHeaderSize;
    Section s;
    const std::string_view name = table.Bytes(at, 8);
    s.name = std::string(name.substr(0, std::min(name.find('\0'), name.size())));
    s.virtualSize = table.U32(at + 8);
    s.virtualAddress = table.U32(at + 12);
    s.rawSize = table.U32(at + 16);
    s.rawOffset = table.U32(at + 20);
    s.characteristics = table.U32(at + 36);
    if (s.rawSize > 0 && !table.Holds(s.rawOffset, s.rawSize)) table.Fail();
    // The loader maps the headers over the start of the image: data placed among them is
    // either a trick or damage, and a rewrite that cut the file there would cut the headers.
    if (s.rawSize > 0 && (s.rawOffset < sizeOfHeaders_ || s.rawOffset < sectionTableEnd_)) {
      throw PeError(PeFault::SectionInHeaders);
    }
    sections_.push_back(s);
  }
}

std::uint64_t PeImage::SectionsEnd() const {
  std::uint64_t end = sizeOfHeaders_;
  for (const Section& s : sections_) {
    if (s.rawSize > 0) end = std::max<std::uint64_t>(end, std::uint64_t(s.rawOffset) + s.rawSize);
  }
  return end;
}

DataDirectory PeImage::Directory(unsigned index) const {
  // A directory beyond the count reads as rva 0 and size 0 rather than as an error.
  if (index >= directoryCount_) return {};
  const ByteReader file(bytes_, PeFault::NotAnExecutable);
  return {file.U32(directories_ + index * 8), file.U32(directories_ + index * 8 + 4)};
}

std::optional<std::size_t> PeImage::SectionOf(std::uint32_t rva) const {
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (sections_[i].HoldsRva(rva)) return i;
  }
  return std::nullopt;
}

std::optional<std::string_view> PeImage::At(std::uint32_t rva, std::uint32_t size) const {
  const auto index = SectionOf(rva);
  if (!index) return std::nullopt;
  const Section& s = sections_[*index];
  const std::uint64_t within = rva - s.virtualAddress;
  // A section can be larger in memory than in the file. With a raw size of 0x200, 0x20 bytes at
  // 0x1F0 would end at 0x210 and give nothing. The view returned points into bytes_, so a later
  // ReplaceTail can invalidate it.
  if (within + size > s.rawSize) return std::nullopt;  // past the bytes the file holds
  return std::string_view(bytes_).substr(s.rawOffset + within, size);
}

void PeImage::SetDirectory(unsigned index, DataDirectory directory) {
  // Unlike reading, writing a directory beyond the count has to fail, as there is no entry to hold
  // it.
  if (index >= directoryCount_) throw PeError(PeFault::NotAnExecutable);
  PutU32(bytes_, directories_ + index * 8, directory.rva);
  PutU32(bytes_, directories_ + index * 8 + 4, directory.size);
}

void PeImage::SetSection(std::size_t index, const Section& section) {
  if (index >= sections_.size()) throw PeError(PeFault::RewriteBroken);
  const std::size_t at = sectionTable_ + index * kSectionHeaderSize;
  PutU32(bytes_, at + 8, section.virtualSize);
  PutU32(bytes_, at + 12, section.virtualAddress);
  PutU32(bytes_, at + 16, section.rawSize);
  PutU32(bytes_, at + 20, section.rawOffset);
  sections_[index] = section;
}

// Written as given, without rounding to the section alignment.
void PeImage::SetSizeOfImage(std::uint32_t size) {
  PutU32(bytes_, optionalHeader_ + kSizeOfImageField, size);
}

std::uint32_t PeImage::SizeOfInitializedData() const {
  return ByteReader(bytes_, PeFault::NotAnExecutable).U32(optionalHeader_ + kInitializedDataField);
}

void PeImage::SetSizeOfInitializedData(std::uint32_t size) {
  PutU32(bytes_, optionalHeader_ + kInitializedDataField, size);
}

void PeImage::ReplaceTail(std::size_t offset, std::string_view tail) {
  // The headers stay whole: every section starts behind them (checked when read).
  if (offset < sectionTableEnd_ || offset > bytes_.size()) throw PeError(PeFault::RewriteBroken);
  bytes_.resize(offset);
  bytes_.append(tail);
}

void PeImage::ClearChecksum() { PutU32(bytes_, optionalHeader_ + kChecksumField, 0); }

void PeImage::UpdateChecksum() {
  const std::size_t field = optionalHeader_ + kChecksumField;
  if (ByteReader(bytes_, PeFault::NotAnExecutable).U32(field) == 0) return;
  // The sum of the file's 16-bit words with the checksum itself taken as 0, carries folded
  // back in, plus the file's length (what imagehlp's CheckSumMappedFile computes).
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes_.size(); i += 2) {
    if (i == field || i == field + 2) continue;
    std::uint32_t word = static_cast<std::uint8_t>(bytes_[i]);
    // In a file of odd length the last byte counts as a word whose high byte is 0.
    if (i + 1 < bytes_.size()) word |= std::uint32_t(static_cast<std::uint8_t>(bytes_[i + 1])) << 8;
    sum += word;
    // Folding after each word keeps the sum within 16 bits: 0xFFFF + 2 = 0x10001 becomes 1 + 1 =
    // 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  PutU32(bytes_, field, static_cast<std::uint32_t>(sum + bytes_.size()));
}

}  // namespace quillspan::pe
