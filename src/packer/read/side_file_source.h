#pragma once
// The side files of a package made with --split (package/side_files.h), as list, verify
// and extract read them: found beside the package, checked against the package's table,
// and read on from the package's first part as one payload.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/package_header.h"
#include "package/side_files.h"
#include "packer/read/file_source.h"

namespace quillspan::packer {

class SideFileSet {
 public:
  // Reads the table of a package whose version has side files; none for any other.
  // Throws a package error when the table is damaged.
  SideFileSet(ByteSource& package, const PackageHeader& header,
              const std::filesystem::path& packagePath);

  bool Any() const { return split_; }  // the package is of the version with side files
  const SideFileTable& Table() const { return table_; }
  std::filesystem::path PathOf(std::size_t number) const;  // from 1

  // Opens every side file and checks its size and SHA-256. Throws DamagedPackageError
  // naming the first side file that is missing, of another size, or altered.
  void CheckAll() const;

  // The payload from DataStart, through the side files, on a package opened anew (for a
  // thread of its own); read only after CheckAll.
  std::unique_ptr<ByteSource> OpenPayload(const std::filesystem::path& packagePath) const;

 private:
  bool split_ = false;
  std::int64_t dataStart_ = 0;
  std::filesystem::path packagePath_;
  SideFileTable table_;
};

}  // namespace quillspan::packer
