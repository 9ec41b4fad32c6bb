#include "resource_section.h"

#include <set>
#include <tuple>

#include "byte_io.h"
#include "pe_error.h"

namespace quillspan::pe {
namespace {

constexpr std::uint32_t kInitializedData = 0x00000040;  // IMAGE_SCN_CNT_INITIALIZED_DATA
constexpr std::uint64_t kMaxImageSize = 0xFFFFFFFF;

// No relocation block may fix a word at or above firstMovedRva: those words would move
// while the code that wrote their addresses stays. Each block is a page RVA, its size
// (8 bytes of header and two bytes per entry), then the entries.
void CheckRelocationsBelow(const PeImage& image, std::uint32_t firstMovedRva) {
  const DataDirectory directory = image.Directory(kBaseRelocationDirectory);
  if (directory.size == 0) return;
  const auto blocks = image.At(directory.rva, directory.size);
  if (!blocks) throw PeError(PeFault::DamagedSections);
  const ByteReader reader(*blocks, PeFault::DamagedSections);
  for (std::uint64_t at = 0; at + 8 <= reader.Size();) {
    const std::uint32_t page = reader.U32(at);
    const std::uint32_t size = reader.U32(at + 4);
    if (size < 8 || !reader.Holds(at, size)) reader.Fail();
    // A page holds 4 KiB; its entries' offsets stay below that.
    if (size > 8 && std::uint64_t(page) + 0x1000 > firstMovedRva) {
      throw PeError(PeFault::RelocationsIntoMoved);
    }
    at += AlignUp(size, 4);
  }
}

// The rewritten image must be one our own reader takes, with every resource written: a
// fault in the rewrite then ends in an error, never in a broken executable.
void CheckReadsBack(const PeImage& rewritten, const std::vector<Resource>& resources) {
  // The laid-out tree holds one resource per type, name and language.
  std::set<std::tuple<ResourceId, ResourceId, std::uint16_t>> distinct;
  for (const Resource& r : resources) distinct.emplace(r.type, r.name, r.language);
  const std::size_t resourceCount = distinct.size();
  try {
    const PeImage again(rewritten.Bytes());
    if (again.SectionsEnd() != again.Bytes().size() ||
        ReadResources(again).size() != resourceCount) {
      throw PeError(PeFault::RewriteBroken);
    }
  } catch (const PeError&) {
    throw PeError(PeFault::RewriteBroken);
  }
}

}  // namespace

std::string ReplaceResources(const PeImage& image, const std::vector<Resource>& resources) {
  if (image.Directory(kSecurityDirectory).size != 0) throw PeError(PeFault::Signed);
  if (image.SectionsEnd() != image.Bytes().size()) throw PeError(PeFault::DataBehindSections);
  const DataDirectory directory = image.Directory(kResourceDirectory);
  const auto index = image.SectionOf(directory.rva);
  if (directory.size == 0 || !index) throw PeError(PeFault::NoResources);
  const std::vector<Section>& sections = image.Sections();
  const Section& old = sections[*index];
  if (directory.rva != old.virtualAddress) throw PeError(PeFault::ResourcesNotAlone);

  // What follows the resources, in the file and in memory, must be only the relocations,
  // and every other directory must lie before the resources.
  const DataDirectory relocations = image.Directory(kBaseRelocationDirectory);
  // Relocations kept among the resources would be overwritten by the new tree, and their
  // directory left pointing into it.
  if (relocations.size != 0 &&
      std::uint64_t(relocations.rva) + relocations.size > old.virtualAddress &&
      relocations.rva < std::uint64_t(old.virtualAddress) + old.MemorySize()) {
    throw PeError(PeFault::RelocationsInResources);
  }
  for (std::size_t i = *index + 1; i < sections.size(); ++i) {
    const Section& s = sections[i];
    if (relocations.size == 0 || !s.HoldsRva(relocations.rva) ||
        s.virtualAddress < old.virtualAddress || s.rawOffset < old.rawOffset) {
      throw PeError(PeFault::UnmovableSection);
    }
  }
  for (std::size_t i = 0; i < *index; ++i) {
    if (sections[i].virtualAddress > old.virtualAddress ||
        (sections[i].rawSize > 0 && sections[i].rawOffset > old.rawOffset)) {
      throw PeError(PeFault::UnmovableSection);
    }
  }
  for (unsigned d = 0; d < image.DirectoryCount(); ++d) {
    const DataDirectory other = image.Directory(d);
    if (d == kResourceDirectory || d == kBaseRelocationDirectory || d == kSecurityDirectory ||
        other.size == 0) {
      continue;
    }
    if (std::uint64_t(other.rva) + other.size > old.virtualAddress) {
      throw PeError(other.rva < old.virtualAddress + old.MemorySize() ? PeFault::ResourcesNotAlone
                                                                      : PeFault::UnmovableSection);
    }
  }
  CheckRelocationsBelow(image, old.virtualAddress);

  const std::string tree = LayOutResources(resources, old.virtualAddress);
  PeImage result(image.Bytes());
  Section rebuilt = old;
  rebuilt.virtualSize = static_cast<std::uint32_t>(tree.size());
  rebuilt.rawSize = static_cast<std::uint32_t>(AlignUp(tree.size(), image.FileAlignment()));
  std::string tail = tree;
  tail.resize(rebuilt.rawSize, '\0');

  std::uint64_t nextRva =
      AlignUp(std::uint64_t(rebuilt.virtualAddress) + tree.size(), image.SectionAlignment());
  std::uint64_t nextOffset = std::uint64_t(rebuilt.rawOffset) + rebuilt.rawSize;
  std::uint64_t imageEnd = nextRva;
  DataDirectory movedRelocations = relocations;
  std::vector<Section> moved;
  for (std::size_t i = *index + 1; i < sections.size(); ++i) {
    Section s = sections[i];
    if (s.HoldsRva(relocations.rva)) {
      movedRelocations.rva =
          static_cast<std::uint32_t>(relocations.rva - s.virtualAddress + nextRva);
    }
    tail += image.Bytes().substr(s.rawOffset, s.rawSize);
    s.virtualAddress = static_cast<std::uint32_t>(nextRva);
    s.rawOffset = static_cast<std::uint32_t>(nextOffset);
    nextRva = AlignUp(nextRva + s.MemorySize(), image.SectionAlignment());
    nextOffset += s.rawSize;
    imageEnd = nextRva;
    moved.push_back(s);
  }
  if (imageEnd > kMaxImageSize || nextOffset > kMaxImageSize) {
    throw PeError(PeFault::ImageTooLarge);
  }

  result.ReplaceTail(old.rawOffset, tail);
  result.SetSection(*index, rebuilt);
  for (std::size_t i = 0; i < moved.size(); ++i) result.SetSection(*index + 1 + i, moved[i]);
  result.SetDirectory(kResourceDirectory, {rebuilt.virtualAddress, rebuilt.virtualSize});
  if (relocations.size != 0) result.SetDirectory(kBaseRelocationDirectory, movedRelocations);
  result.SetSizeOfImage(static_cast<std::uint32_t>(imageEnd));
  if (old.characteristics & kInitializedData) {
    result.SetSizeOfInitializedData(result.SizeOfInitializedData() - old.rawSize + rebuilt.rawSize);
  }
  result.UpdateChecksum();
  CheckReadsBack(result, resources);
  return result.Bytes();
}

}  // namespace quillspan::pe
