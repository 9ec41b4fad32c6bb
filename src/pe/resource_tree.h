#pragma once
// The resource tree of a PE image as a flat list: each resource with its type, name and
// language, and its bytes. Read from an image's resource directory, and laid out again as
// the bytes of a resource section ("PE Format", The .rsrc Section): the directory tables of
// the three levels (type, name, language), the data entries, the name strings, the data.
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "pe_image.h"

namespace quillspan::pe {

// Resource types used here.
inline constexpr std::uint16_t kIconType = 3;
inline constexpr std::uint16_t kGroupIconType = 14;
inline constexpr std::uint16_t kVersionType = 16;
inline constexpr std::uint16_t kManifestType = 24;

// A type or a name: a number, or a UTF-16 string.
struct ResourceId {
  std::u16string name;  // empty: a number
  std::uint16_t number = 0;

  static ResourceId Number(std::uint16_t n) { return {{}, n}; }
  bool IsNumber() const { return name.empty(); }
  bool operator==(const ResourceId&) const = default;
  // The tree's order: names (by their UTF-16 units) before numbers.
  std::strong_ordering operator<=>(const ResourceId& other) const;
};

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::uint32_t codePage = 0;
  std::string data;
};

// The resources of image in the tree's order; none when it has no resource directory.
// Throws PeError(DamagedResources) when the tree reaches outside its section, nests
// deeper or shallower than three levels, or names data the file does not hold.
std::vector<Resource> ReadResources(const PeImage& image);

// The bytes of a resource section holding resources (in any order), for a section that
// starts at sectionRva: the data entries hold RVAs.
std::string LayOutResources(std::vector<Resource> resources, std::uint32_t sectionRva);

}  // namespace quillspan::pe
