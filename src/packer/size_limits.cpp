#include "size_limits.h"

#include <string>

#include "package/format.h"
#include "packer_error.h"

namespace quillspan::packer {

// kMaxPackageSize itself still fits. A negative count is refused as well.
bool FitsInPackage(std::int64_t bytes) { return bytes >= 0 && bytes <= kMaxPackageSize; }

void CheckTotalOfBodies(std::int64_t total) {
  if (!FitsInPackage(total)) {
    throw InputError("os arquivos somam " + std::to_string(total) +
                     " bytes; um pacote guarda menos de 2 GiB");
  }
}

void CheckPackageSize(std::int64_t size) {
  if (!FitsInPackage(size)) {
    throw InputError("o pacote chegaria a " + std::to_string(size) +
                     " bytes; um pacote fica abaixo de 2 GiB");
  }
}

}  // namespace quillspan::packer
