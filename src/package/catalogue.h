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
  std::int32_t Size = 0;     // body length
  std::int32_t DosTime = 0;  // MS-DOS local date and time
};

// The files of one folder, in record order. Indexes past the end are tolerated.
class FileList {
 public:
  void AddEntry(std::string name, std::int32_t size, std::int32_t age);
  void DeleteEntry(std::size_t index);
  // Selector 0: Size, 1: DosTime, anything else (or an index past the end): -1.
  std::int32_t EntryValue(std::size_t index, int selector) const;
  std::string EntryName(std::size_t index) const;
  std::size_t Count() const { return entries_.size(); }
  const CatalogueEntry& operator[](std::size_t index) const { return entries_[index]; }

 private:
  std::vector<CatalogueEntry> entries_;
};

// Two parallel lists indexed by folder number; folder 0 is the destination root.
// Folders texts are relative and end in one backslash (the root's is empty).
struct Catalogue {
  std::vector<std::string> Folders;
  std::vector<FileList> Files;

  // Empties both lists and makes the root's entries.
  void Reset();
};

// Called for each folder record with the record's path as stored, after its Folders
// entry was appended and before its FileList is. Returns false to stop reading.
using FolderRecordHandler = std::function<bool(const std::string& recordPath)>;

// Reads the records from header.CatalogueStart while the position is before
// header.DataStart, into catalogue (which is Reset first). Returns false when onFolder
// stopped it. Throws TruncatedPackageError when the file ends inside the catalogue.
// Leaves source where the catalogue ends.
bool ReadCatalogueRecords(ByteSource& source, const PackageHeader& header, Catalogue& catalogue,
                          const FolderRecordHandler& onFolder);

}  // namespace quillspan
