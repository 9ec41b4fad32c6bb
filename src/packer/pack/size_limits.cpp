#include "packer/pack/size_limits.h"

#include <string>

#include "package/format.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {

bool FitsInPackage(std::int64_t bytes) { return bytes >= 0 && bytes <= kMaxPackageSize; }

void CheckTotalOfBodies(std::int64_t total) {
  if (!FitsInPackage(total)) {
    throw InputError(
        Format(Translate("the files add up to %s bytes; a package holds less than 2 GiB"), total));
  }
}

void CheckPackageSize(std::int64_t size) {
  if (!FitsInPackage(size)) {
    throw InputError(
        Format(Translate("the package would reach %s bytes; a package stays below 2 GiB"), size));
  }
}

}  // namespace quillspan::packer
