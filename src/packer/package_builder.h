#pragma once
// Writes a package: the stub, the header, the catalogue, the bodies deflated one file at
// a time, the trailer. Only one piece of one body is in memory at a time.
#include <functional>
#include <string>
#include <string_view>

#include "folder_scan.h"
#include "package/package_writer.h"
#include "temporary_output.h"

namespace quillspan::packer {

// The header's texts, already in the package's code page.
struct PackageTexts {
  std::string title;
  std::string program = "nono";  // the format's word for "no program"
  std::string defaultFolder;     // as stored: "\name\" or empty
  bool wait = false;
};

// The catalogue records of the tree, in body order.
std::string EncodeCatalogue(const ScannedTree& tree);

// The header as stored, with DataStart worked out from the sizes of stub, header and
// catalogue (none of which depends on the bodies).
StoredHeader MakeHeader(const ScannedTree& tree, const PackageTexts& texts, std::size_t stubSize,
                        std::size_t catalogueSize);

// Writes the whole package to out; onBodyBytes is told of every piece of input read.
// Throws PackerError when an input file cannot be read or changed since it was
// scanned, or when the package would reach 2 GiB.
void WritePackage(const ScannedTree& tree, const PackageTexts& texts, std::string_view stub,
                  int level, TemporaryOutput& out,
                  const std::function<void(std::int64_t)>& onBodyBytes = {});

}  // namespace quillspan::packer
