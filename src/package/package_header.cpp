#include "package_header.h"

#include "errors.h"
#include "format.h"
#include "record_reader.h"

namespace quillspan {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

void ParsePackageHeader(ByteSource& source, PackageHeader& header) {
  using Region = TruncatedPackageError::Region;
  using Cause = TruncatedPackageError::Cause;
  RecordReader trailer(source, Region::Trailer);
  const std::int64_t size = source.Size();
  if (size < static_cast<std::int64_t>(kTrailerSize)) {
    throw TruncatedPackageError(Cause::FileTooShort, Region::Trailer);
  }
  source.Seek(size - static_cast<std::int64_t>(kTrailerSize));
  const std::int32_t headerOffset = trailer.Int32();

  RecordReader reader(source, Region::Header);
  if (headerOffset < 0) throw TruncatedPackageError(Cause::TrailerBeforeStart, Region::Trailer);
  source.Seek(headerOffset);
  header.DataStart = reader.Int32();
  const std::int64_t rewindPoint = source.Position();

  // The tag is optional: a byte 7 followed by "version" in any case. Anything else was the
  // first byte of RequiredBytes, so go back.
  bool tagged = false;
  std::uint8_t first = 0;
  if (reader.ReadUpTo(&first, 1) == 1 && first == kTagLength) {
    char tag[kTagLength];
    if (reader.ReadUpTo(tag, kTagLength) == kTagLength &&
        EqualsIgnoringAsciiCase(std::string_view(tag, kTagLength), kVersionTag)) {
      header.FormatVersion = reader.Byte();
      tagged = true;
    }
  }
  if (!tagged) source.Seek(rewindPoint);
  if (header.FormatVersion == kVersionWithWait) header.WaitForProgram = reader.Byte();

  header.RequiredBytes = reader.Int32();
  std::string program = reader.Text();
  if (program == kNoProgram) {
    header.ProgramFieldIsNono = true;
  } else {
    header.LaunchName = std::move(program);
  }
  const std::string folder = reader.Text();
  header.DefaultFolder = folder.size() > 1 ? folder.substr(1) : std::string();
  header.Title = reader.Text();
  header.CatalogueStart = static_cast<std::int32_t>(source.Position());
}

}  // namespace quillspan
