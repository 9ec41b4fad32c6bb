/*
 * Reads from an extractor's own resources which package versions it can open, and turns the answer
 * into a refusal or a size limit. HighestFormatRead falls back to kVersionWithWait whenever the
 * image, the marker or its text is unusable, so a doubtful declaration never raises the answer.
 * CheckStubReads and PackageSizeLimitFor rest on it and store nothing; each parses the stub anew
 * when it needs the answer.
 */
#include "packer/pack/stub_formats.h"

#include <vector>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "pe/pe_error.h"
#include "pe/pe_image.h"
#include "pe/resource_tree.h"

namespace quillspan::packer {
namespace {

constexpr std::uint16_t kRcDataType = 10;

// Resource names are matched without regard to ASCII case, as FindResource matches them.
bool IsFormatMarker(const pe::Resource& resource) {
  if (resource.type != pe::ResourceId::Number(kRcDataType)) return false;
  const std::u16string_view name = resource.name.name, marker = kFormatMarkerName;
  if (name.size() != marker.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only the resource's name is raised to upper case, so kFormatMarkerName has to be upper case
    // itself or nothing would match.
    const char16_t c = name[i] >= u'a' && name[i] <= u'z' ? name[i] - u'a' + u'A' : name[i];
    if (c != marker[i]) return false;
  }
  return true;
}

}  // namespace

std::uint8_t HighestFormatRead(std::string_view stub) {
  std::vector<pe::Resource> resources;
  try {
    resources = pe::ReadResources(pe::PeImage(std::string(stub)));
  } catch (const pe::PeError&) {
    return kVersionWithWait;
  }
  for (const pe::Resource& resource : resources) {
    // The first marker found decides, well formed or not: every path below it returns.
    if (!IsFormatMarker(resource)) continue;
    // Decimal digits, then at most NULs (a resource compiler's terminator).
    unsigned value = 0;
    std::size_t i = 0;
    for (; i < resource.data.size() && resource.data[i] >= '0' && resource.data[i] <= '9'; ++i) {
      value = value * 10 + unsigned(resource.data[i] - '0');
      // Tested after each digit, so value never gets past 2559 and cannot overflow, and the cast
      // to std::uint8_t below loses nothing.
      if (value > 255) return kVersionWithWait;
    }
    if (i == 0) return kVersionWithWait;
    for (; i < resource.data.size(); ++i) {
      // "3" followed by two NULs reads as 3; "3 " or "3a" counts as no declaration.
      if (resource.data[i] != '\0') return kVersionWithWait;
    }
    return value < kVersionWithWait ? kVersionWithWait : static_cast<std::uint8_t>(value);
  }
  return kVersionWithWait;
}

void CheckStubReads(std::string_view stub, std::uint8_t formatVersion,
                    const std::string& stubName) {
  // HighestFormatRead never answers less than kVersionWithWait, so for versions up to it the stub
  // need not be parsed at all.
  if (formatVersion <= kVersionWithWait || HighestFormatRead(stub) >= formatVersion) return;
  const std::string sentence =
      formatVersion == kSplitVersion
          ? Translate("the extractor \"%s\" does not declare that it reads packages of format "
                      "version %s, which --split needs (a QUILLSPAN_FORMAT resource of \"%s\"); "
                      "pack with the built-in extractor, or with one that declares it")
          : Translate("the extractor \"%s\" does not declare that it reads packages of format "
                      "version %s, which content of 2 GiB or more needs (a QUILLSPAN_FORMAT "
                      "resource of \"%s\"); pack with the built-in extractor, or with one that "
                      "declares it");
  throw InputError(Format(sentence, stubName, int(formatVersion), int(formatVersion)));
}

std::int64_t PackageSizeLimitFor(std::string_view stub) {
  return HighestFormatRead(stub) >= kLargeVersion ? kMaxExecutableSize : kMaxPackageSize;
}

}  // namespace quillspan::packer
