#pragma once
// Taking one file's body out of the payload: written to its target, or read and thrown
// away. Bodies follow one another in one stream, so each must be read to its end (or to a
// cancel) before the next begins. Failures are reported here, with message 15 naming the
// target, and the run goes on with the next file.
#include <string>

#include "package/catalogue.h"
#include "package/decompression_stream.h"

namespace quillspan {

class Screen;

struct Payload {
  TDecompressionStream& stream;
  Screen& screen;
  const bool& stopRequested;  // looked at after every chunk
};

// Replaces any file at target (a read-only one included) with the body, gives it the
// stored time, and deletes it again when a cancel cut it short. After a failure the rest
// of the body is read and discarded, so the next file gets its own bytes.
void WriteEntry(const Payload& payload, const TZData& file, const std::wstring& target);

// Reads the body and throws it away (the existing file is kept).
void SkipEntry(const Payload& payload, const TZData& file, const std::wstring& target);

// Throws the body away without any message: for a file already reported, or whose body
// must be passed over.
void DiscardEntry(const Payload& payload, const TZData& file);

}  // namespace quillspan
