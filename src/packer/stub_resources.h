#pragma once
// What a publisher sets in the packed executable's own resources: the icon Explorer shows
// and the version resource of its properties (pack --icon, --product-name,
// --product-version, --company). The stub's bytes are rewritten before the package is
// written behind them (src/pe/).
#include <optional>
#include <string>

namespace quillspan::packer {

struct PublisherResources {
  std::optional<std::string> icon;  // an .ico file
  std::optional<std::string> productName;
  std::optional<std::string> productVersion;
  std::optional<std::string> company;

  bool Any() const { return icon || productName || productVersion || company; }
};

// The stub with the publisher's icon and version resource, and its header checksum set to
// 0 (a sum over the stub alone would be wrong once the package follows it); a stub that is
// no executable goes in as it is when nothing is set. A signed stub is refused. When the texts are
// set, the version resource describes the publisher's product alone: ProductName and
// FileDescription from --product-name, ProductVersion and FileVersion from --product-version (and
// the numeric versions when it is numeric, like 1.2 or 1.2.3.4), CompanyName from --company;
// nothing of the stub's own. Everything is checked before anything is written: throws UsageError
// for an empty text or a numeric version out of range, InputError for a signed stub, for a text
// that is not UTF-8, holds control characters or is too long, for an icon that is missing,
// unreadable, no icon or damaged, and for a stub that cannot take new resources.
std::string ApplyPublisherResources(std::string stub, const PublisherResources& resources);

}  // namespace quillspan::packer
