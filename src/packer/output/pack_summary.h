#pragma once
// What pack tells its user once the package is in place: two lines (what went in and what
// came out, the data apart from the extractor; the folder the package proposes), or with
// --json one document for scripts (the package, its folders and files, bytes in and out,
// ratios, time, the proposed folder).
#include <cstdint>
#include <string>

#include "packer/i18n/code_page.h"
#include "packer/pack/default_folder.h"
#include "packer/pack/folder_scan.h"

namespace quillspan::packer {

struct PackSummary {
  std::string output;  // as the command line gave it
  const ScannedTree& tree;
  std::int64_t bytesOut = 0;   // the whole package, stub and side files included
  std::int64_t stubBytes = 0;  // the extractor program at its start
  double seconds = 0;
  const char* language = "auto";  // of the package's windows; null when it cannot be read
  DefaultFolder defaultFolder;    // the one the package proposes
  // --split: the side files written beside the package, the first and the last (empty:
  // none, or no --split).
  std::size_t sideFiles = 0;
  std::string firstSideFile, lastSideFile;
  bool split = false;
};

void PrintPackSummary(const PackSummary& summary);
void PrintPackJson(const PackSummary& summary, CodePage& codePage);

}  // namespace quillspan::packer
