#pragma once
#include <stdexcept>

namespace quillspan::packer {

// A refusal or failure of one command, worded for the person who ran it.
class PackerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line itself is wrong; the user is pointed at --help.
class UsageError : public PackerError {
 public:
  using PackerError::PackerError;
};

}  // namespace quillspan::packer
