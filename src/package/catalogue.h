#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "byte_source.h"
#include "package_header.h"

namespace quillspan {

struct CatalogueEntry {
  std::string Name;          // plain file name, ANSI
  std::int64_t Size = 0;     // body length
  std::int32_t DosTime = 0;  // MS-DOS local date and time
};

// The files of one folder, in record order. Indexes past the end are tolerated.
class FileList {
 public:
  void AddEntry(std::string name, std::int64_t size, std::int32_t age);
  void DeleteEntry(std::size_t index);
  // Selector 0: Size, 1: DosTime, anything else (or an index past the end): -1.
  std::int64_t EntryValue(std::size_t index, int selector) const;
  std::string EntryName(std::size_t index) const;
  std::size_t Count() const { return entries_.size(); }
  const CatalogueEntry& operator[](std::size_t index) const { return entries_[index]; }

 private:
  std::vector<CatalogueEntry> entries_;
};

// Two parallel lists indexed by folder number; folder 0 is the destination root.
// Folders texts are relative, in the package's code page, as the records store them (the
// root's is empty): decode one first, then give it its separator (JoinPath).
struct Catalogue {
  std::vector<std::string> Folders;
  std::vector<FileList> Files;

  // Empties both lists and makes the root's entries.
  void Reset();
};

// One file or folder record as stored: a file's name, size and age, or a folder's path.
struct CatalogueRecord {
  std::uint8_t tag = 0;  // kFileRecord or kFolderRecord
  std::string text;
  std::int64_t size = 0;
  std::int32_t age = 0;
};

// Reads the records from header.CatalogueStart while the position is before
// header.DataStart, handing each file and folder record to visit, which returns false to
// stop. Keeps nothing itself, so a reader that needs no lists (list) uses memory of one
// record, however long the catalogue. Returns false when visit stopped it. Throws as
// ReadCatalogueRecords does. Leaves source where the last record read ends.
using CatalogueRecordVisitor = std::function<bool(const CatalogueRecord&)>;
bool WalkCatalogueRecords(ByteSource& source, const PackageHeader& header,
                          const CatalogueRecordVisitor& visit);

// Called for each folder record with the record's path as stored, after its Folders
// entry was appended and before its FileList is. Returns false to stop reading.
using FolderRecordHandler = std::function<bool(const std::string& recordPath)>;

// Reads the records from header.CatalogueStart while the position is before
// header.DataStart, into catalogue (which is Reset first). Returns false when onFolder
// stopped it. Throws TruncatedPackageError when the package ends inside the catalogue (at its trailer),
// PackageError for a negative size or sizes that add up past what the header's version can
// hold (2 GiB - 1 but in version 3).
// Leaves source where the catalogue ends.
bool ReadCatalogueRecords(ByteSource& source, const PackageHeader& header, Catalogue& catalogue,
                          const FolderRecordHandler& onFolder);

}  // namespace quillspan
