#pragma once
// The side files of a package made with --split, beside the stub's own file: each opened
// (others may read it, not write it, while the run lasts) and checked whole against the
// package's table, its size and SHA-256, before any of its bytes is inflated.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extract/package_file.h"
#include "package/side_files.h"

namespace quillspan {

class SideFileSet {
 public:
  // Reads the table of package (which is put back where it was) and opens and checks
  // every side file; pump is called now and then while they are hashed. Throws
  // SideFileError for the first bad one, PackageError when the table is damaged.
  SideFileSet(ByteSource& package, const PackageHeader& header, const std::function<void()>& pump);
  const SideFileTable& Table() const { return table_; }
  ByteSource& File(std::size_t number) { return *files_[number - 1]; }  // from 1

 private:
  SideFileTable table_;
  std::vector<std::unique_ptr<PackageFile>> files_;
};

// The side file's path beside the package: NAME.001 for number 1.
std::wstring SideFileName(const std::wstring& packagePath, std::size_t number);

}  // namespace quillspan
