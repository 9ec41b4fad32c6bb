#pragma once
#include <stdexcept>

namespace quillspan::packer {

// A refusal or failure of one command, worded for the person who ran it.
class EPackerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line itself is wrong; the user is pointed at --help.
class EUsage : public EPackerError {
 public:
  using EPackerError::EPackerError;
};

}  // namespace quillspan::packer
