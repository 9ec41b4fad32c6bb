#pragma once
// What the run does with the body of the walk's current file: written to its target, or
// read and thrown away. Bodies follow one another in one stream, so each must be read to
// its end (or to a cancel) before the next begins. Failures are reported here, with
// message 15 naming the target, and the run goes on with the next file.
#include <string>

#include "package/payload_walk.h"

namespace quillspan {

class Screen;

struct RunPayload {
  PayloadWalk& walk;
  Screen& screen;
  const bool& stopRequested;  // looked at after every chunk
};

// Replaces any file at target (a read-only one included) with the current body, gives it
// the stored time, and deletes it again when a cancel cut it short. After a failure the
// rest of the body is read and discarded, so the next file gets its own bytes.
void WriteEntry(const RunPayload& payload, const std::wstring& target);

// Reads the current body and throws it away (the existing file is kept).
void SkipEntry(const RunPayload& payload, const std::wstring& target);

// Throws the current body away without any message: for a file already reported, or
// whose body must be passed over.
void DiscardEntry(const RunPayload& payload);

}  // namespace quillspan
