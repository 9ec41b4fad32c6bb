#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
  std::uint8_t WaitForProgram = 0;  // only versions 2 and 3 carry it
  std::int64_t RequiredBytes = 0;   // sum of all body sizes; 32-bit but in version 3
  std::string LaunchName;           // relative to the destination root; empty: none
  std::string DefaultFolder;        // the stored text less its first character
  std::string Title;
  std::int32_t HeaderOffset = 0;  // where the header begins, as the trailer says
  std::int32_t CatalogueStart = 0;
  // Where the trailer begins: the payload, with any padding behind its zlib stream, ends
  // here. Worked out from the end of the signed image, not from the file's size.
  std::int64_t TrailerStart = 0;
  bool ProgramFieldIsNono = false;  // the package names no program at all
};

// Fills header (all but ExePath) from the trailer and header of source. The trailer is the
// last 4 bytes of the package, which ends where a signature's certificate table begins
// (signed_image.h), or else at the end of the file. Fields read before a failure keep their
// values. Throws TruncatedPackageError when the trailer or header is cut off, PackageError when the
// trailer or the header's offsets do not describe a package that fits in the file
// (HeaderOffset not in 1 .. TrailerStart - 1, DataStart before CatalogueStart or not before
// the trailer) or bytes follow a certificate table, ReadError when the source fails.
void ParsePackageHeader(ByteSource& source, PackageHeader& header);

// Whether text is the header's tag word, "version" in any case.
bool IsVersionTagText(std::string_view text);

}  // namespace quillspan
