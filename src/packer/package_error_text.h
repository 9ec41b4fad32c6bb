#pragma once
// The packer speaks Portuguese to its user; the package library's errors carry English
// texts for developers. This gives the sentence the packer prints for each of them.
#include <string>

#include "package/errors.h"

namespace quillspan::packer {

std::string PackageErrorText(const PackageError& error);

}  // namespace quillspan::packer
