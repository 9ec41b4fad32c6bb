#pragma once
// How large a package may be. The sum of the bodies decides the format version: version 2
// holds sums below 2 GiB, version 3 any larger one (format.h). The package file itself is
// one executable, which Windows starts only below 4 GiB, with room left for a signature;
// an extractor that does not declare version 3 is given at most 2 GiB - 1.
#include <cstdint>
#include <string>

namespace quillspan::packer {

bool FitsInPackage(std::int64_t bytes);

// The version a package of these bodies is written in: 2 whenever it can hold them, so
// that every package that fitted before keeps its bytes.
std::uint8_t FormatVersionFor(std::int64_t totalOfBodies);

// Throw PackerError with the numbers when the limit is reached.
void CheckTotalOfBodies(std::int64_t total);
// limit: kMaxExecutableSize, or kMaxPackageSize for an extractor that reads version 2 only.
void CheckPackageSize(std::int64_t size, std::int64_t limit);
void CheckPackageSize(std::int64_t size);

}  // namespace quillspan::packer
