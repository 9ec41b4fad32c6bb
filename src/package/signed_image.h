#pragma once
// Where a package ends when its file has been signed.
//
// Authenticode signing appends a certificate table behind the file, after our trailer, and
// records its file offset and length in the PE security directory (data directory 4 of the
// optional header; its "address" is a file offset, not an RVA). Signing tools first pad the
// file with zero bytes so that the table starts at a multiple of 8. The signed image, and
// so our package, ends where the table starts.
#include <cstdint>

#include "byte_source.h"

namespace quillspan {

struct SignedImageEnd {
  std::int64_t end = 0;  // where the certificate table starts, or the file's size
  bool hasCertificate = false;
  // Where the program image's sections end, 0 when unknown: a package's header normally
  // begins there, right behind the stub.
  std::int64_t sectionsEnd = 0;
};

// Reads the PE headers of source, every offset checked against the file: a file that is
// no PE, or whose headers do not hold together, counts as unsigned (its end is its size).
// Throws PackageError when a certificate table is named that does not end exactly at the
// end of the file: bytes behind a signature lie outside it and are never read as a package.
SignedImageEnd FindSignedImageEnd(ByteSource& source);

// Where the program image's sections end, as in SignedImageEnd, whatever follows them; 0
// when source is no PE or its headers do not hold together. Throws only ReadError.
std::int64_t FindSectionsEnd(ByteSource& source);

}  // namespace quillspan
