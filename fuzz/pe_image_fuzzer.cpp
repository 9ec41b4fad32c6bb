// libFuzzer target: an executable and an icon through the calls pack makes with --icon and
// the version options, then the result read back. Every image and icon must end in a
// PeError or be rewritten into an image our reader takes, never crash, hang, read or write
// out of bounds, or grow memory far past its input.
//
// Input: a 16-bit little-endian length, that many bytes of icon, then the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pe/icon_file.h"
#include "pe/pe_error.h"
#include "pe/pe_image.h"
#include "pe/resource_edit.h"
#include "pe/resource_section.h"
#include "pe/version_info.h"

namespace {

using namespace quillspan::pe;

VersionInfo PublisherVersion() {
  VersionInfo info;
  info.fileVersion = info.productVersion = {1, 2, 3, 4};
  info.strings = {{u"CompanyName", u"Companhia"}, {u"ProductName", u"Produto"}};
  return info;
}

// What the stub already holds, as a tool reading it would see it.
void ReadBack(const std::vector<Resource>& resources) {
  try {
    FindMainIcon(resources);
  } catch (const PeError&) {
  }
  try {
    FindVersion(resources);
  } catch (const PeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < 2) return 0;
  const std::size_t iconSize =
      std::min<std::size_t>(data[0] | std::size_t{data[1]} << 8, input.size() - 2);
  const std::string_view iconFile = input.substr(2, iconSize);
  const std::string_view imageFile = input.substr(2 + iconSize);

  std::vector<IconImage> icon;
  try {
    icon = ParseIconFile(iconFile);
  } catch (const PeError&) {
  }
  try {
    const PeImage image{std::string(imageFile)};
    std::vector<Resource> resources = ReadResources(image);
    ReadBack(resources);
    if (!icon.empty()) ReplaceMainIcon(resources, icon);
    ReplaceVersion(resources, PublisherVersion());
    PeImage rewritten(ReplaceResources(image, resources));
    rewritten.ClearChecksum();
    ReadBack(ReadResources(rewritten));
  } catch (const PeError&) {
  }
  return 0;
}
