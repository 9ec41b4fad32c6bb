/*
 * Reads the side-file table at a package's end, checks side files against it, and presents the
 * package's first part and the side files as one continuous source. ReadSideFileTable works
 * backwards from the trailer, and its result tells SpannedSource where each part ends.
 * SpannedSource keeps references to the package and the table, so both must outlive it, and it
 * moves on to the next part only inside Read.
 */
#include "side_files.h"

#include <algorithm>

#include "format.h"
#include "record_reader.h"

namespace quillspan {

SideFileTable ReadSideFileTable(ByteSource& source, const PackageHeader& header) {
  const std::int64_t tail = header.TrailerStart - static_cast<std::int64_t>(kSideTableTail);
  if (tail < header.DataStart) throw PackageError("the side-file table does not fit the package");
  source.Seek(tail);
  RecordReader reader(source, TruncatedPackageError::Region::Trailer);
  const std::int64_t firstPartLength = reader.Int64();
  const std::int32_t count = reader.Int32();
  if (count < 0 || static_cast<std::size_t>(count) > kMaxSideFiles) {
    throw PackageError("the side-file table holds an impossible number of side files");
  }
  SideFileTable table;
  // With DataStart 1000, TrailerStart 5100 and two side files, tail is 5088 and the table starts
  // at 5088 - 80 = 5008. A first part of 4005 bytes then ends at 5005, leaving 3 bytes of padding.
  table.TableStart = tail - static_cast<std::int64_t>(count) * std::int64_t(kSideRecordSize);
  // The length comes from the file, so it is compared by subtraction: adding a huge value to
  // DataStart could overflow.
  if (firstPartLength < 0 || table.TableStart < header.DataStart ||
      firstPartLength > table.TableStart - header.DataStart ||
      table.TableStart - header.DataStart - firstPartLength >= kPackageAlignment) {
    throw PackageError("the side-file table does not fit the package");
  }
  table.FirstPartEnd = header.DataStart + firstPartLength;
  source.Seek(table.TableStart);
  std::int64_t total = firstPartLength;
  for (std::int32_t i = 0; i < count; ++i) {
    SideFileRecord record;
    record.Size = reader.Int64();
    reader.ReadExact(record.Sha256.data(), record.Sha256.size());
    if (record.Size <= 0 || record.Size > kMaxLargeTotal - total) {
      throw PackageError("the side-file table records an impossible size");
    }
    total += record.Size;
    table.Files.push_back(record);
  }
  return table;
}

void CheckSideFile(ByteSource* file, std::size_t number, const SideFileRecord& record,
                   const SourceDigest& digest) {
  using Problem = SideFileError::Problem;
  if (!file) throw SideFileError(number, Problem::Missing);
  const std::int64_t size = file->Size();
  // Comparing sizes first spares hashing a file of the wrong length.
  if (size != record.Size) throw SideFileError(number, Problem::WrongSize, size);
  file->Seek(0);
  if (digest(*file) != record.Sha256) throw SideFileError(number, Problem::Altered, size);
  file->Seek(0);
}

SpannedSource::SpannedSource(ByteSource& package, const SideFileTable& table,
                             SideFileSource sideFile)
    : package_(package), table_(table), sideFile_(std::move(sideFile)) {
  position_ = partStart_ = package.Position();
  partEnd_ = table.FirstPartEnd;
  end_ = table.FirstPartEnd;
  for (const SideFileRecord& file : table.Files) end_ += file.Size;
}

void SpannedSource::Seek(std::int64_t offset) {
  if (offset == position_) return;
  // Having read the first part to its end does not yet rule out seeking back; the next Read, which
  // takes a side file, does.
  if (part_ != 0 || offset < 0 || offset > partEnd_) {
    throw ReadError("a position the side files are not read at");
  }
  package_.Seek(offset);
  position_ = offset;
}

std::size_t SpannedSource::Read(void* buffer, std::size_t count) {
  while (position_ >= partEnd_) {
    if (part_ >= table_.Files.size()) return 0;
    ++part_;
    partStart_ = partEnd_;
    partEnd_ = partStart_ + table_.Files[part_ - 1].Size;
  }
  ByteSource& source = part_ == 0 ? package_ : sideFile_(part_);
  // A side file counts from 0: if it begins at position 5005, position 5100 is its byte 95.
  const std::int64_t inPart = part_ == 0 ? position_ : position_ - partStart_;
  if (source.Position() != inPart) source.Seek(inPart);
  const std::int64_t left = partEnd_ - position_;
  // A read stops at the part's end, so it may return fewer bytes than asked; the next call goes on
  // in the following part.
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), left));
  const std::size_t got = source.Read(buffer, want);
  // A side file that ends early was checked to be whole: it changed since.
  if (got == 0) throw ReadError("a side file ended before its recorded size");
  position_ += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace quillspan
