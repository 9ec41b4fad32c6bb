#pragma once
#include <cstring>
#include <exception>
#include <string_view>

namespace quillspan {

// Base of our errors. It keeps its message in place rather than deriving from
// std::runtime_error, whose string machinery would add tens of KB to the stub.
class Error : public std::exception {
 public:
  explicit Error(std::string_view message) noexcept {
    const std::size_t n = message.size() < sizeof message_ - 1 ? message.size() : sizeof message_ - 1;
    std::memcpy(message_, message.data(), n);
    message_[n] = '\0';
  }
  const char* what() const noexcept override { return message_; }

 private:
  char message_[240];
};

// Anything wrong with the bytes of a package.
class EPackageError : public Error {
 public:
  using Error::Error;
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
class EReadError : public Error {
 public:
  using Error::Error;
};

}  // namespace quillspan
