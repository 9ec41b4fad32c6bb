#pragma once
#include <cstdint>
#include <string>

#include "byte_source.h"

namespace quillspan {

// Paths of the machine we run on: UTF-16 on Windows, bytes elsewhere.
#ifdef _WIN32
using PathString = std::wstring;
#else
using PathString = std::string;
#endif

// The header of a package. Texts are the package's ANSI bytes, decoded only where shown.
struct PackageHeader {
  PathString ExePath;               // the package file; set by the caller
  std::int32_t DataStart = 0;       // where the payload begins and the catalogue ends
  std::uint8_t FormatVersion = 0;   // 0 when the header has no tag
  std::uint8_t WaitForProgram = 0;  // only version 2 carries it
  std::int32_t RequiredBytes = 0;   // sum of all body sizes
  std::string LaunchName;           // relative to the destination root; empty: none
  std::string DefaultFolder;        // the stored text less its first character
  std::string Title;
  std::int32_t CatalogueStart = 0;
  bool ProgramFieldIsNono = false;  // the package names no program at all
};

// Fills header (all but ExePath) from the trailer and header of source. Fields read before
// a failure keep their values. Throws TruncatedPackageError when the trailer or header is cut off
// by the end of the file, ReadError when the source fails. Values are taken as read.
void ParsePackageHeader(ByteSource& source, PackageHeader& header);

}  // namespace quillspan
