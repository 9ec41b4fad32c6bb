#include "catalogue.h"

#include "format.h"
#include "path_text.h"
#include "record_reader.h"

namespace quillspan {

void FileList::AddEntry(std::string name, std::int32_t size, std::int32_t age) {
  entries_.push_back(CatalogueEntry{std::move(name), size, age});
}

void FileList::DeleteEntry(std::size_t index) {
  if (index < entries_.size())
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::int32_t FileList::EntryValue(std::size_t index, int selector) const {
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

bool ReadCatalogueRecords(ByteSource& source, const PackageHeader& header, Catalogue& catalogue,
                          const FolderRecordHandler& onFolder) {
  catalogue.Reset();
  source.Seek(header.CatalogueStart);
  RecordReader reader(source, TruncatedPackageError::Region::Catalogue);
  // A record that begins before DataStart is read whole, even if it runs past it.
  while (source.Position() < header.DataStart) {
    const std::uint8_t tag = reader.Byte();
    if (tag == kFileRecord) {
      std::string name = reader.Text();
      const std::int32_t size = reader.Int32();
      const std::int32_t age = reader.Int32();
      catalogue.Files.back().AddEntry(std::move(name), size, age);
    } else if (tag == kFolderRecord) {
      const std::string path = reader.Text();
      catalogue.Folders.push_back(JoinPath<char>(path, {}));
      if (onFolder && !onFolder(path)) return false;
      catalogue.Files.emplace_back();
    }
    // Any other tag is a one-byte record with nothing in it.
  }
  return true;
}

}  // namespace quillspan
