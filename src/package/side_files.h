#pragma once
// A package of format version 4 goes on in side files beside it: NAME.exe holds the
// stub, header, catalogue and the first part of the zlib stream, and NAME.001, NAME.002 ...
// hold the rest of the stream in order. The package file ends, before its trailer, with a
// table of the side files:
//
//   FirstPartEnd - ...   0-7 zero bytes, so the package's length is a multiple of 8
//   TableStart           per side file: size i64, SHA-256 32 bytes
//   trailer - 12         FirstPartLength i64: the stream's bytes in the package file,
//                        from DataStart on
//   trailer - 4          SideFileCount i32
//
// The table lies inside the package, so a signature over the package covers the side
// files' sizes and digests, and readers check a side file against them before using it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "errors.h"
#include "package_header.h"

namespace quillspan {

inline constexpr std::size_t kMaxSideFiles = 999;  // .001 to .999
inline constexpr std::size_t kDigestSize = 32;
inline constexpr std::size_t kSideRecordSize = 8 + kDigestSize;
inline constexpr std::size_t kSideTableTail = 8 + 4;  // FirstPartLength, SideFileCount
// The most the table and its padding take in the package file.
inline constexpr std::int64_t kMaxSideTableBytes =
    7 + static_cast<std::int64_t>(kMaxSideFiles * kSideRecordSize + kSideTableTail);

using Digest = std::array<std::uint8_t, kDigestSize>;

struct SideFileRecord {
  std::int64_t Size = 0;
  Digest Sha256{};
};

struct SideFileTable {
  std::int64_t FirstPartEnd = 0;  // DataStart + FirstPartLength
  std::int64_t TableStart = 0;
  std::vector<SideFileRecord> Files;
};

// The table's bytes, from TableStart up to the trailer.
std::string EncodeSideFileTable(std::int64_t firstPartLength,
                                const std::vector<SideFileRecord>& files);

// Reads the table of a version 4 package. Throws PackageError when it does not fit between
// DataStart and the trailer, holds more than kMaxSideFiles, a size that is not positive, or
// sizes that add up past kMaxLargeTotal; more than 7 bytes between the stream's first part
// and the table are refused too.
SideFileTable ReadSideFileTable(ByteSource& source, const PackageHeader& header);

// NAME.001 for number 1 beside NAME.exe: the package path less its extension (the dot
// and what follows it in the last level), a dot and the number in three digits.
template <class Char>
std::basic_string<Char> SideFilePath(std::basic_string_view<Char> packagePath, std::size_t number) {
  std::size_t cut = packagePath.size();
  for (std::size_t i = packagePath.size(); i > 0; --i) {
    const Char c = packagePath[i - 1];
    if (c == Char('/') || c == Char('\\')) break;
    if (c == Char('.')) {
      cut = i - 1;
      break;
    }
  }
  std::basic_string<Char> path(packagePath.substr(0, cut));
  path += Char('.');
  path += Char('0' + number / 100 % 10);
  path += Char('0' + number / 10 % 10);
  path += Char('0' + number % 10);
  return path;
}

// A side file that is not there, not the size the table says, or whose SHA-256 differs.
class SideFileError : public PackageError {
 public:
  enum class Problem { Missing, WrongSize, Altered };
  SideFileError(std::size_t number, Problem problem, std::int64_t actualSize = 0) noexcept
      : PackageError("a side file of the package is missing or damaged"),
        number_(number),
        problem_(problem),
        actualSize_(actualSize) {}
  std::size_t Number() const { return number_; }  // from 1
  Problem What() const { return problem_; }
  std::int64_t ActualSize() const { return actualSize_; }

 private:
  std::size_t number_;
  Problem problem_;
  std::int64_t actualSize_;
};

// The SHA-256 of the whole of source, from its start; the platform's hash.
using SourceDigest = std::function<Digest(ByteSource&)>;

// Checks one opened side file (nullptr: it could not be opened) against its record, and
// leaves it at its start. Throws SideFileError.
void CheckSideFile(ByteSource* file, std::size_t number, const SideFileRecord& record,
                   const SourceDigest& digest);

// The payload of a version 4 package as one source: the package's bytes from DataStart
// to FirstPartEnd, then each side file whole, in order. Positions count on from the
// package's, so a reader of the package sees one payload. Reads front to back: a seek
// is allowed only to the current position, or within the first part before a side file
// is taken. sideFile(number) gives each side file, checked by the caller.
class SpannedSource final : public ByteSource {
 public:
  using SideFileSource = std::function<ByteSource&(std::size_t number)>;
  SpannedSource(ByteSource& package, const SideFileTable& table, SideFileSource sideFile);
  std::int64_t Size() override { return end_; }
  std::int64_t Position() override { return position_; }
  void Seek(std::int64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;

 private:
  ByteSource& package_;
  const SideFileTable& table_;
  SideFileSource sideFile_;
  std::size_t part_ = 0;       // 0: the package's first part; n: side file n
  std::int64_t partStart_ = 0;  // the position of the part's first byte
  std::int64_t partEnd_ = 0;
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
};

}  // namespace quillspan
