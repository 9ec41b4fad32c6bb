#pragma once
#include <stdexcept>
#include <string>

namespace quillspan {

// Anything wrong with the bytes of a package.
class EPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file ends inside the trailer, header or catalogue.
class ETruncated : public EPackageError {
 public:
  using EPackageError::EPackageError;
};

// The payload ended before a body was complete.
class EOutOfBuffer : public EPackageError {
 public:
  EOutOfBuffer() : EPackageError("O arquivo comprimido está corrompido.") {}
};

// zlib refused the payload: corrupt data or a wrong check value.
class EDecompression : public EPackageError {
 public:
  using EPackageError::EPackageError;
};

// The package file could not be read or positioned.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillspan
