/*
 * Judges byte counts: which format version a set of bodies needs, and whether a total or a package
 * file is too large. The checks either return quietly or throw InputError with the numbers in the
 * message.
 */
#include "packer/pack/size_limits.h"

#include <string>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {

bool FitsInPackage(std::int64_t bytes) { return bytes >= 0 && bytes <= kMaxPackageSize; }

// FitsInPackage is false for a negative sum too, so that also yields kLargeVersion;
// CheckTotalOfBodies is what refuses it.
std::uint8_t FormatVersionFor(std::int64_t totalOfBodies) {
  return FitsInPackage(totalOfBodies) ? kVersionWithWait : kLargeVersion;
}

void CheckTotalOfBodies(std::int64_t total) {
  if (total < 0 || total > kMaxLargeTotal) {
    throw InputError(
        Format(Translate("the files add up to %s bytes; a package holds less than 4 EiB"), total));
  }
}

void CheckPackageSize(std::int64_t size, std::int64_t limit) {
  if (size >= 0 && size <= limit) return;
  // PackageSizeLimitFor gives a lower limit only for a stub that declares less than kLargeVersion,
  // so this message names the extractor instead of advising --split.
  if (limit < kMaxExecutableSize) {
    throw InputError(Format(
        Translate("the package would reach %s bytes; the extractor given with --stub does not "
                  "declare that it reads packages of 2 GiB or more, so it is given less"),
        size));
  }
  throw InputError(Format(
      Translate("the package would reach %s bytes, more than the %s bytes one executable can "
                "hold: Windows starts no program file of 4 GiB or more, and a signature needs "
                "room behind the package; give --split SIZE (1G, for one) to put the rest in "
                "side files beside the package"),
      size, limit));
}

void CheckPackageSize(std::int64_t size) { CheckPackageSize(size, kMaxExecutableSize); }

}  // namespace quillspan::packer
