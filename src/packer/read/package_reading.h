#pragma once
// A package opened by list, verify and extract: its header read, its catalogue read through
// once for its shape, the file left open. The records are walked again where they are
// needed, never held: memory does not grow with the number of files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "package/catalogue.h"
#include "package/package_header.h"
#include "packer/i18n/code_page.h"
#include "packer/read/file_source.h"

namespace quillspan::packer {

struct OpenedPackage {
  explicit OpenedPackage(const std::filesystem::path& path) : path(path), source(path) {}
  std::filesystem::path path;  // beside which side files are found
  FileSource source;
  PackageHeader header;
  std::int64_t catalogueEnd = 0;  // where the last record ended
  std::size_t folders = 0;        // folder records, the root not counted
  std::size_t files = 0;
  std::int64_t totalSize = 0;     // the file sizes added up
  std::size_t nameBytes = 0;      // of every record's text, as stored
};

// Reads the header and walks the catalogue once. Throws PackerError when the file cannot be
// opened, NotAPackageError when nothing in it marks it as a package, another package error
// when it is damaged (a record that names the root again among them).
std::unique_ptr<OpenedPackage> OpenPackage(const std::filesystem::path& path);

// The header alone, for a reader that walks the catalogue itself.
std::unique_ptr<OpenedPackage> OpenPackageHeader(const std::filesystem::path& path);

// Every record again, in order, as WalkCatalogueRecords hands them.
bool WalkCatalogue(OpenedPackage& package, const CatalogueRecordVisitor& visit);

// A catalogue text (folder path or file name) as the user sees it.
std::string Shown(CodePage& codePage, const std::string& text);

// A folder record's path, or a file name of the folder whose decoded path is folderPath,
// decoded; throws DamagedPackageError when the code page has no such text or the name could
// lead outside the destination (see CheckCatalogueIsSafe).
std::string DecodedSafeFolder(CodePage& codePage, const std::string& raw);
std::string DecodedSafeFile(CodePage& codePage, const std::string& folderPath,
                            const std::string& raw);

// The first names of the catalogue's paths: the top folders and the root's files, decoded;
// kept only for a reader that takes the records (below).
struct CheckedCatalogue {
  std::vector<std::string> topNames;
};

// Refuses (DamagedPackageError) a folder path or file name that could lead outside the
// destination: "..", an absolute path, a drive, a colon, separators in file names. The
// texts are decoded first, so that no byte of a double-byte character passes for a
// backslash. Then, once every name has passed, the names must be distinct: refused are two
// records of one folder, two files of one path, two names that differ only in case
// (Windows would take them for one), and a file whose path is also a folder's or lies on the
// way to one.
// Walks the records once, and a second time for the files against the folders; keeps the
// folders' names (by case key) and those of one folder's files at a time.
// take, when given, receives each record of the first walk with its text decoded, once that
// text passed its own check, so that a reader decodes no name twice: the conflicts are known
// only at the end, so it must do nothing on disk before this returns.
using CheckedRecordVisitor =
    std::function<void(const CatalogueRecord& record, const std::string& decoded)>;
CheckedCatalogue CheckCatalogueIsSafe(OpenedPackage& package, CodePage& codePage,
                                      const CheckedRecordVisitor& take = {});

}  // namespace quillspan::packer
