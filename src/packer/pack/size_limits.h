#pragma once
// Every offset and size of a package is a signed 32-bit value, so neither the sum of the
// bodies nor the package file may reach 2 GiB.
#include <cstdint>

namespace quillspan::packer {

bool FitsInPackage(std::int64_t bytes);

// Throw PackerError with the numbers when the limit is reached.
void CheckTotalOfBodies(std::int64_t total);
void CheckPackageSize(std::int64_t size);

}  // namespace quillspan::packer
