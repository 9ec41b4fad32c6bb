#include "catalogue.h"

#include "errors.h"
#include "format.h"
#include "record_reader.h"

namespace quillspan {

void FileList::AddEntry(std::string name, std::int64_t size, std::int32_t age) {
  entries_.push_back(CatalogueEntry{std::move(name), size, age});
}

void FileList::DeleteEntry(std::size_t index) {
  if (index < entries_.size())
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::int64_t FileList::EntryValue(std::size_t index, int selector) const {
  if (index >= entries_.size()) return -1;
  switch (selector) {
    case 0:
      return entries_[index].Size;
    case 1:
      return entries_[index].DosTime;
    default:
      return -1;
  }
}

std::string FileList::EntryName(std::size_t index) const {
  return index < entries_.size() ? entries_[index].Name : std::string();
}

void Catalogue::Reset() {
  Folders.assign(1, std::string());
  Files.assign(1, FileList());
}

namespace {

bool WalkRecords(ByteSource& package, const PackageHeader& header,
                 const CatalogueRecordVisitor& visit) {
  RecordReader reader(package, TruncatedPackageError::Region::Catalogue);
  const bool wide = HasWideSizes(header.FormatVersion);
  // RequiredBytes, the sum of all sizes, is a signed 32-bit value but in version 3.
  const std::int64_t maxTotal = wide ? kMaxLargeTotal : kMaxPackageSize;
  std::int64_t totalSize = 0;
  CatalogueRecord record;
  // A record that begins before DataStart is read whole, even if it runs past it.
  while (package.Position() < header.DataStart) {
    record.tag = reader.Byte();
    if (record.tag == kFileRecord) {
      record.text = reader.Text();
      record.size = wide ? reader.Int64() : reader.Int32();
      record.age = reader.Int32();
      if (record.size < 0) throw PackageError("a file record has a negative size");
      if (record.size > maxTotal - totalSize) {
        if (wide) throw PackageError("the file sizes of the catalogue add up to more than 4 EiB");
        throw PackageError("the file sizes of the catalogue add up to more than 2 GiB");
      }
      totalSize += record.size;
      if (!visit(record)) return false;
    } else if (record.tag == kFolderRecord) {
      record.text = reader.Text();
      record.size = record.age = 0;
      if (!visit(record)) return false;
    }
    // Any other tag is a one-byte record with nothing in it.
  }
  return true;
}

}  // namespace

bool WalkCatalogueRecords(ByteSource& source, const PackageHeader& header,
                          const CatalogueRecordVisitor& visit) {
  // No record reaches into the trailer.
  LimitedSource limited(source, header.TrailerStart > 0 ? header.TrailerStart : source.Size());
  limited.Seek(header.CatalogueStart);
  ReadAheadSource records(limited);
  const bool complete = WalkRecords(records, header, visit);
  // The source is left where the records end, as if read one by one: the payload follows.
  limited.Seek(records.Position());
  return complete;
}

bool ReadCatalogueRecords(ByteSource& source, const PackageHeader& header, Catalogue& catalogue,
                          const FolderRecordHandler& onFolder) {
  catalogue.Reset();
  // The lists grow one record at a time; nothing is reserved from what the package claims.
  return WalkCatalogueRecords(source, header, [&](const CatalogueRecord& record) {
    if (record.tag == kFileRecord) {
      catalogue.Files.back().AddEntry(record.text, record.size, record.age);
      return true;
    }
    // As stored: a reader decodes the text before it adds a separator, since in a
    // double-byte code page its last byte may be a lead byte that a backslash would complete.
    catalogue.Folders.push_back(record.text);
    if (onFolder && !onFolder(record.text)) return false;
    catalogue.Files.emplace_back();
    return true;
  });
}

}  // namespace quillspan
