#pragma once
// The package library's errors carry texts for developers. This gives the sentence the
// packer prints for each of them, in the user's language (translation.h).
#include <string>

#include "package/errors.h"
#include "packer/i18n/packer_error.h"

namespace quillspan::packer {

std::string PackageErrorText(const PackageError& error);

// The whole line the packer reports when a package error ends a command.
std::string PackageFailureText(const PackageError& error);

// The same, naming the package file: no package at all; damaged or incomplete (a file cut
// short, or whose end was overwritten), with what to do; or damaged, and how.
std::string PackageFailureText(const PackageError& error, const std::string& package);

// Called in a catch block of list, verify or extract: rethrows the error being handled
// with the package's name in its line when it is about the package (a package error, a
// damage found, a read error); anything else as it is.
[[noreturn]] void RethrowNamingPackage(const std::string& package);

}  // namespace quillspan::packer
