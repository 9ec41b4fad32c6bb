#include "package_header.h"

#include <optional>

#include "errors.h"
#include "format.h"
#include "record_reader.h"
#include "signed_image.h"

namespace quillspan {
namespace {

// Reads the package whose last byte lies just before `end`; returns its HeaderOffset.
std::int32_t ParseWithTrailerBefore(ByteSource& source, std::int64_t end, PackageHeader& header) {
  if (end < static_cast<std::int64_t>(kTrailerSize)) {
    throw TruncatedPackageError(TruncatedPackageError::Cause::FileTooShort, TruncatedPackageError::Region::Trailer);
  }
  const std::int64_t trailerStart = end - static_cast<std::int64_t>(kTrailerSize);
  source.Seek(trailerStart);
  const std::int32_t headerOffset = RecordReader(source, TruncatedPackageError::Region::Trailer).Int32();
  if (headerOffset <= 0 || headerOffset >= trailerStart) {
    throw PackageError("the trailer points outside the package");
  }

  // Nothing of the header is taken from the trailer's bytes or what lies behind them.
  LimitedSource package(source, trailerStart);
  RecordReader reader(package, TruncatedPackageError::Region::Header);
  package.Seek(headerOffset);
  header.DataStart = reader.Int32();
  const std::int64_t rewindPoint = package.Position();

  // The tag is optional: a byte 7 followed by "version" in any case. Anything else was the
  // first byte of RequiredBytes, so go back.
  bool tagged = false;
  std::uint8_t first = 0;
  if (reader.ReadUpTo(&first, 1) == 1 && first == kTagLength) {
    char tag[kTagLength];
    if (reader.ReadUpTo(tag, kTagLength) == kTagLength &&
        IsVersionTagText(std::string_view(tag, kTagLength))) {
      header.FormatVersion = reader.Byte();
      tagged = true;
    }
  }
  if (!tagged) package.Seek(rewindPoint);
  if (CarriesWaitByte(header.FormatVersion)) header.WaitForProgram = reader.Byte();

  header.RequiredBytes = HasWideSizes(header.FormatVersion) ? reader.Int64() : reader.Int32();
  std::string program = reader.Text();
  if (program == kNoProgram) {
    header.ProgramFieldIsNono = true;
  } else {
    header.LaunchName = std::move(program);
  }
  const std::string folder = reader.Text();
  header.DefaultFolder = folder.size() > 1 ? folder.substr(1) : std::string();
  header.Title = reader.Text();
  header.HeaderOffset = headerOffset;
  header.CatalogueStart = static_cast<std::int32_t>(package.Position());
  header.TrailerStart = trailerStart;

  // Every later reader trusts these bounds: the catalogue lies between the header and the
  // payload, and the payload has at least one byte before the trailer.
  if (header.DataStart < header.CatalogueStart) {
    throw PackageError("the payload would begin inside the header or before it");
  }
  if (header.DataStart >= trailerStart) {
    throw PackageError("the payload would begin at or behind the trailer");
  }
  return headerOffset;
}

// The number of zero bytes (at most 7) just before end: a signing tool's padding, or the
// last bytes of a trailer whose HeaderOffset is small.
int ZerosBefore(ByteSource& source, std::int64_t end) {
  constexpr int kMaxPadding = 7;
  const std::int64_t from = end > kMaxPadding ? end - kMaxPadding : 0;
  unsigned char bytes[kMaxPadding];
  source.Seek(from);
  const auto got = static_cast<std::int64_t>(
      RecordReader(source, TruncatedPackageError::Region::Trailer).ReadUpTo(bytes, static_cast<std::size_t>(end - from)));
  int zeros = 0;
  while (zeros < got && bytes[got - 1 - zeros] == 0) ++zeros;
  return zeros;
}

}  // namespace

bool IsVersionTagText(std::string_view text) {
  if (text.size() != kVersionTag.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(text[i]) != kVersionTag[i]) return false;
  }
  return true;
}

void ParsePackageHeader(ByteSource& source, PackageHeader& header) {
  const SignedImageEnd image = FindSignedImageEnd(source);
  const int zeros = image.hasCertificate ? ZerosBefore(source, image.end) : 0;
  if (zeros == 0) {
    ParseWithTrailerBefore(source, image.end, header);
    return;
  }
  // A package that was not padded to 8 bytes before it was signed ends before the signing
  // tool's zero padding, but a trailer may end in zero bytes itself (a small HeaderOffset
  // always does). Each possible end is read; the one whose header begins where the stub's
  // image ends, as the packer writes it, is taken, else the first that holds together.
  // The packer pads its packages, so for them nothing is skipped.
  std::optional<PackageHeader> firstWhole;
  for (int skipped = 0; skipped <= zeros; ++skipped) {
    PackageHeader attempt;
    attempt.ExePath = header.ExePath;
    std::int32_t headerOffset = 0;
    try {
      headerOffset = ParseWithTrailerBefore(source, image.end - skipped, attempt);
    } catch (const PackageError&) {
      continue;
    }
    if (headerOffset == image.sectionsEnd) {
      header = std::move(attempt);
      return;
    }
    if (!firstWhole) firstWhole = std::move(attempt);
  }
  if (firstWhole) {
    header = std::move(*firstWhole);
    return;
  }
  // None holds together: report what the reading without skipping finds.
  ParseWithTrailerBefore(source, image.end, header);
}

}  // namespace quillspan
