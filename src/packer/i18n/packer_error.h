#pragma once
#include <stdexcept>

namespace quillspan::packer {

// What went wrong, as a script calling the packer needs to tell apart: each kind has its own
// exit status (exit_status.h).
enum class Failure {
  DamagedPackage,  // the file read is no package, or a damaged or unsafe one
  Usage,           // the command line itself is wrong
  Input,           // what was to be read (a folder or file to pack) is missing or unusable
  Output,          // what was to be written could not be
  Internal,        // out of memory, or a fault nobody expected
};

// A refusal or failure of one command, worded for the person who ran it. Every throw says
// which kind of failure it is; there is no default.
class PackerError : public std::runtime_error {
 public:
  PackerError(Failure failure, const std::string& message)
      : std::runtime_error(message), failure_(failure) {}
  Failure GetFailure() const { return failure_; }

 private:
  Failure failure_;
};

// The command line itself is wrong; the user is pointed at --help.
class UsageError : public PackerError {
 public:
  explicit UsageError(const std::string& message) : PackerError(Failure::Usage, message) {}
};

// The package read is damaged, unsafe or no package at all.
class DamagedPackageError : public PackerError {
 public:
  explicit DamagedPackageError(const std::string& message)
      : PackerError(Failure::DamagedPackage, message) {}
};

// A folder or file to pack, or the package to read, is missing, unreadable or cannot be
// stored (a name the code page lacks, a text too long, a package too large).
class InputError : public PackerError {
 public:
  explicit InputError(const std::string& message) : PackerError(Failure::Input, message) {}
};

// The package or the extracted files could not be written.
class OutputError : public PackerError {
 public:
  explicit OutputError(const std::string& message) : PackerError(Failure::Output, message) {}
};

}  // namespace quillspan::packer
