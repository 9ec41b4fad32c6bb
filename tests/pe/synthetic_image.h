#pragma once
// Small PE images laid out as a linker would: headers, then the sections at their file
// and memory alignments, for tests that need a PE32 or PE32+ of a given shape.
#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_image.h"

namespace quillspan::pe::test {

struct SyntheticSection {
  std::string name;
  std::string data;  // its raw bytes (padded to the file alignment when laid out)
  std::uint32_t characteristics = 0x40000040;  // initialized, readable data
  std::uint32_t virtualSize = 0;               // 0: the data's size
};

struct SyntheticDirectory {
  unsigned index;
  std::size_t section;       // the section it lies in
  std::uint32_t offset = 0;  // within the section
  std::uint32_t size = 0;    // 0: the rest of the section's data
};

struct ImageShape {
  bool pe32Plus = true;
  std::vector<SyntheticSection> sections;
  std::vector<SyntheticDirectory> directories;
  std::uint32_t sizeOfHeaders = 0x400;
  bool checksum = true;  // a non-zero checksum, to be kept right
  std::string behind;    // bytes behind the last section
};

inline constexpr std::uint32_t kFileAlignment = 0x200;
inline constexpr std::uint32_t kSectionAlignment = 0x1000;

// The image, each section i at RVA 0x1000 * (i + 1) (sections stay under 4 KiB here).
std::string MakeImage(const ImageShape& shape);

// The RVA MakeImage gives section i.
constexpr std::uint32_t SectionRva(std::size_t i) {
  return kSectionAlignment * static_cast<std::uint32_t>(i + 1);
}

// One block of base relocations for the page at pageRva with one 64-bit entry.
std::string RelocationBlock(std::uint32_t pageRva);

// The field at offset in the optional header.
std::uint32_t OptionalHeaderU32(const std::string& image, std::size_t offset);

}  // namespace quillspan::pe::test
