#pragma once
// Writes a package: the stub, the header, the catalogue, the bodies as one zlib stream
// deflated in blocks on several threads (parallel_deflater.h), the trailer. Memory holds a
// few blocks, whatever the size of the bodies.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "package/format.h"
#include "package/package_writer.h"
#include "packer/pack/folder_scan.h"
#include "packer/files/temporary_output.h"

namespace quillspan::packer {

class SplitOutput;

// The header's texts, already in the package's code page.
struct PackageTexts {
  std::string title;
  std::string program = "nono";  // the format's word for "no program"
  std::string defaultFolder;     // as stored: "\name\" or empty
  bool wait = false;
  // The largest package file the extractor is given (size_limits.h).
  std::int64_t sizeLimit = kMaxExecutableSize;
  // --split: the largest package and side file, and the package's final path, beside
  // which the side files go; 0 for one package file.
  std::int64_t split = 0;
  std::filesystem::path splitTarget;
};

// The catalogue records of the tree, in body order.
std::string EncodeCatalogue(const ScannedTree& tree);
std::string EncodeCatalogue(const ScannedTree& tree, std::uint8_t formatVersion);

// The header as stored, with DataStart worked out from the sizes of stub, header and
// catalogue (none of which depends on the bodies).
StoredHeader MakeHeader(const ScannedTree& tree, const PackageTexts& texts, std::size_t stubSize,
                        std::size_t catalogueSize);

// Writes the whole package to out, deflating on `threads` threads (0: one per core; the
// bytes are the same for any number); onBodyBytes is told of every piece of input read.
// Throws PackerError when an input file cannot be read or changed since it was
// scanned, or when the package would pass texts.sizeLimit.
void WritePackage(const ScannedTree& tree, const PackageTexts& texts, std::string_view stub,
                  int level, unsigned threads, TemporaryOutput& out,
                  const std::function<void(std::int64_t)>& onBodyBytes = {},
                  std::unique_ptr<SplitOutput>* split = nullptr);

}  // namespace quillspan::packer
