#pragma once
// The package library's errors carry texts for developers. This gives the sentence the
// packer prints for each of them, in the user's language (translation.h).
#include <string>

#include "package/errors.h"

namespace quillspan::packer {

std::string PackageErrorText(const PackageError& error);

// The whole line the packer reports when a package error ends a command.
std::string PackageFailureText(const PackageError& error);

}  // namespace quillspan::packer
