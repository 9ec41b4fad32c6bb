#pragma once
// The headers of a PE image (PE32 or PE32+) over its bytes, as Microsoft's "PE Format"
// describes them: the section table and the data directories, every offset checked against
// the file. Changes go straight into the bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::pe {

// Data directory numbers.
inline constexpr unsigned kResourceDirectory = 2;
inline constexpr unsigned kSecurityDirectory = 4;
inline constexpr unsigned kBaseRelocationDirectory = 5;

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct Section {
  std::string name;  // up to 8 bytes
  std::uint32_t virtualSize = 0;
  std::uint32_t virtualAddress = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t rawOffset = 0;
  std::uint32_t characteristics = 0;

  // The extent the section takes in memory: its virtual size, or its raw size when that
  // is 0 (as some linkers leave it).
  std::uint32_t MemorySize() const { return virtualSize ? virtualSize : rawSize; }
  bool HoldsRva(std::uint32_t rva) const {
    return rva >= virtualAddress && rva - virtualAddress < MemorySize();
  }
};

class PeImage {
 public:
  // Throws PeError (NotAnExecutable, DamagedSections, SectionInHeaders).
  explicit PeImage(std::string bytes);

  const std::string& Bytes() const { return bytes_; }
  bool IsPe32Plus() const { return pe32Plus_; }
  std::uint32_t FileAlignment() const { return fileAlignment_; }
  std::uint32_t SectionAlignment() const { return sectionAlignment_; }

  const std::vector<Section>& Sections() const { return sections_; }
  // Where the raw data of the sections ends: a package begins here.
  std::uint64_t SectionsEnd() const;
  unsigned DirectoryCount() const { return directoryCount_; }
  DataDirectory Directory(unsigned index) const;
  // The index of the section holding rva, if any.
  std::optional<std::size_t> SectionOf(std::uint32_t rva) const;
  // The bytes at [rva, rva + size), when they lie in one section's raw data.
  std::optional<std::string_view> At(std::uint32_t rva, std::uint32_t size) const;

  void SetDirectory(unsigned index, DataDirectory directory);
  void SetSection(std::size_t index, const Section& section);
  void SetSizeOfImage(std::uint32_t size);
  std::uint32_t SizeOfInitializedData() const;
  void SetSizeOfInitializedData(std::uint32_t size);
  // Replaces the bytes from offset on (the sections from some point to the end).
  void ReplaceTail(std::size_t offset, std::string_view tail);
  // Recomputes the header checksum, unless the linker left it 0 (nobody checks it then).
  void UpdateChecksum();
  // A checksum of 0 means "not computed"; the loader checks none for a program.
  void ClearChecksum();

 private:
  std::string bytes_;
  bool pe32Plus_ = false;
  std::size_t optionalHeader_ = 0;
  std::size_t sectionTable_ = 0;
  std::size_t sectionTableEnd_ = 0;
  std::uint32_t sizeOfHeaders_ = 0;
  std::size_t directories_ = 0;
  unsigned directoryCount_ = 0;
  std::uint32_t fileAlignment_ = 0;
  std::uint32_t sectionAlignment_ = 0;
  std::vector<Section> sections_;
};

}  // namespace quillspan::pe
