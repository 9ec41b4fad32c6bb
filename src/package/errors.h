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
    const std::size_t n =
        message.size() < sizeof message_ - 1 ? message.size() : sizeof message_ - 1;
    std::memcpy(message_, message.data(), n);
    message_[n] = '\0';
  }
  const char* what() const noexcept override { return message_; }

 private:
  char message_[240];
};

// Anything wrong with the bytes of a package.
class PackageError : public Error {
 public:
  using Error::Error;
};

// The file is too short for a package, or ends inside its trailer, header or catalogue.
class TruncatedPackageError : public PackageError {
 public:
  enum class Region { Trailer, Header, Catalogue };
  enum class Cause {
    FileTooShort,        // not even room for the trailer
    TrailerBeforeStart,  // the trailer points before the start of the file
    EndsInside,          // the file ends inside the region
  };
  TruncatedPackageError(Cause cause, Region region) noexcept
      : PackageError(Describe(cause, region)), cause_(cause), region_(region) {}
  Cause GetCause() const { return cause_; }
  Region GetRegion() const { return region_; }

 private:
  static const char* Describe(Cause cause, Region region) noexcept {
    switch (cause) {
      case Cause::FileTooShort:
        return "the file is too short to hold a package trailer";
      case Cause::TrailerBeforeStart:
        return "the package trailer points before the start of the file";
      case Cause::EndsInside:
        break;
    }
    switch (region) {
      case Region::Trailer:
        return "the file ends inside the package trailer";
      case Region::Header:
        return "the file ends inside the package header";
      case Region::Catalogue:
        break;
    }
    return "the file ends inside the package catalogue";
  }
  Cause cause_;
  Region region_;
};

// Nothing in the file marks it as a package (package_recognition.h): it is some other file,
// not a damaged package.
class NotAPackageError : public PackageError {
 public:
  NotAPackageError() noexcept : PackageError("the file is not a package") {}
};

// The payload ended before a body was complete, or its zlib stream does not end.
class PayloadCutOffError : public PackageError {
 public:
  PayloadCutOffError() noexcept : PackageError("the compressed data ends inside a file body") {}
  using PackageError::PackageError;
};

// More compressed data follows the last body than the catalogue lists.
class PayloadTooLongError : public PackageError {
 public:
  PayloadTooLongError() noexcept
      : PackageError("the compressed data goes on past the last body in the catalogue") {}
};

// zlib could not start, or refused the data (corrupt, or a wrong check value).
class ZlibError : public PackageError {
 public:
  enum class Stage { StartInflate, Inflate, StartDeflate, Deflate };
  // zlibMessage: zlib's own text of the fault, when it gave one.
  ZlibError(Stage stage, std::string_view zlibMessage = {}) noexcept
      : PackageError(Describe(stage)), stage_(stage) {
    const std::size_t n =
        zlibMessage.size() < sizeof zlibMessage_ - 1 ? zlibMessage.size() : sizeof zlibMessage_ - 1;
    std::memcpy(zlibMessage_, zlibMessage.data(), n);
    zlibMessage_[n] = '\0';
  }
  Stage GetStage() const { return stage_; }
  const char* ZlibMessage() const { return zlibMessage_; }

 private:
  static const char* Describe(Stage stage) noexcept {
    switch (stage) {
      case Stage::StartInflate:
        return "zlib could not be started";
      case Stage::Inflate:
        break;
      case Stage::StartDeflate:
        return "zlib could not be started for compression";
      case Stage::Deflate:
        return "zlib compression failed";
    }
    return "invalid compressed data";
  }
  Stage stage_;
  char zlibMessage_[120];
};

// A text to be stored is longer than its length byte can say.
class TextTooLongError : public PackageError {
 public:
  TextTooLongError() noexcept : PackageError("a text is longer than 255 bytes") {}
};

// The package file could not be read or positioned.
class ReadError : public Error {
 public:
  using Error::Error;
};

}  // namespace quillspan
