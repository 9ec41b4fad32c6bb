#pragma once
// Executables whose language marker is damaged, as a broken or hostile tool leaves them:
// the resource data entry of the marker rewritten to point anywhere, with any size.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pe/pe_image.h"

namespace quillspan::test {

// image with the data entry of its marker (which holds markerText, found in the resource
// section) set to rva and size; nothing keeps the entry's own. Bytes behind the image, a
// package, stay as they are.
inline std::string WithMarkerEntry(std::string image, std::string_view markerText,
                                   std::optional<std::uint32_t> rva,
                                   std::optional<std::uint32_t> size) {
  const auto pack = [](std::uint32_t a, std::uint32_t b) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<char>(a >> (8 * i));
      bytes[4 + i] = static_cast<char>(b >> (8 * i));
    }
    return bytes;
  };
  const pe::PeImage parsed(image);
  const auto index = parsed.SectionOf(parsed.Directory(2 /* resources */).rva);
  if (!index) throw std::runtime_error("no resource section");
  const pe::Section& rsrc = parsed.Sections()[*index];
  const std::string_view section = std::string_view(image).substr(rsrc.rawOffset, rsrc.rawSize);
  // The entry is the one pair (RVA, size) that names the marker's bytes.
  for (std::size_t at = section.find(markerText); at != std::string_view::npos;
       at = section.find(markerText, at + 1)) {
    const std::uint32_t ownRva = rsrc.virtualAddress + static_cast<std::uint32_t>(at);
    const auto ownSize = static_cast<std::uint32_t>(markerText.size());
    if (const std::size_t found = section.find(pack(ownRva, ownSize));
        found != std::string_view::npos) {
      image.replace(rsrc.rawOffset + found, 8, pack(rva.value_or(ownRva), size.value_or(ownSize)));
      return image;
    }
  }
  throw std::runtime_error("no marker entry found");
}

}  // namespace quillspan::test
