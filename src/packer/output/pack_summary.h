#pragma once
// What pack tells its user once the package is in place: one line, or with --json one
// document for scripts (the package, its folders and files, bytes in and out, ratio, time).
#include <cstdint>
#include <string>

#include "packer/pack/folder_scan.h"
#include "packer/i18n/code_page.h"

namespace quillspan::packer {

struct PackSummary {
  std::string output;  // as the command line gave it
  const ScannedTree& tree;
  std::int64_t bytesOut = 0;  // the whole package, stub included
  double seconds = 0;
  const char* language = "pt-BR";  // of the package's windows
};

void PrintPackSummary(const PackSummary& summary);
void PrintPackJson(const PackSummary& summary, CodePage& codePage);

}  // namespace quillspan::packer
