#pragma once
// A package opened by list, verify and extract: its header and catalogue read, the file
// left open for the payload.
#include <filesystem>
#include <memory>
#include <string>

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
  Catalogue catalogue;
  std::int64_t catalogueEnd = 0;  // where the last record ended
};

// Throws PackerError when the file cannot be opened, NotAPackageError when nothing in it
// marks it as a package, another package error when it is damaged.
std::unique_ptr<OpenedPackage> OpenPackage(const std::filesystem::path& path);

// The header alone, for a reader that walks the catalogue itself; catalogue stays empty.
std::unique_ptr<OpenedPackage> OpenPackageHeader(const std::filesystem::path& path);

// A catalogue text (folder path or file name) as the user sees it.
std::string Shown(CodePage& codePage, const std::string& text);

// Refuses (PackerError) a folder path or file name that could lead outside the
// destination: "..", an absolute path, a drive, a colon, separators in file names. The
// texts are decoded first, so that no byte of a double-byte character passes for a
// backslash.
// Then the names must be distinct (CheckCatalogueNamesAreDistinct).
void CheckCatalogueIsSafe(const Catalogue& catalogue, CodePage& codePage);

// Refuses (DamagedPackageError), before anything is extracted, two records of one folder,
// two files of one path, two names that differ only in case (Windows would take them for
// one), and a file whose path is also a folder's or lies on the way to one. The texts
// must have passed CheckCatalogueIsSafe's decoding.
void CheckCatalogueNamesAreDistinct(const Catalogue& catalogue, CodePage& codePage);

}  // namespace quillspan::packer
