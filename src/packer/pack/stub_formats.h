#pragma once
// Which package versions an extractor reads. A stub declares the highest one in its own
// resources (an RT_RCDATA resource QUILLSPAN_FORMAT holding its number as text, format.h);
// one without that declaration, like every stub before version 3 existed, reads version 2
// at most and may count its offsets in 32 bits.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillspan::packer {

// The highest version the stub declares; 2 for a stub without a readable declaration.
std::uint8_t HighestFormatRead(std::string_view stub);

// Throws InputError, naming stubName, when the stub does not read formatVersion: the
// package needs another extractor, or no --stub.
void CheckStubReads(std::string_view stub, std::uint8_t formatVersion, const std::string& stubName);

// The largest package file this stub is given (size_limits.h).
std::int64_t PackageSizeLimitFor(std::string_view stub);

}  // namespace quillspan::packer
