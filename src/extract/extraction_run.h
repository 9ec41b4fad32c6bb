#pragma once
// One extraction run, after the destination checks: the catalogue and its folders, then
// every body in order, under the progress window, asking before overwriting, and at the
// end the stream's own end and check value. A stopped run, or one that met a damaged
// payload or a full disk, removes what it wrote at once and puts back what it replaced.
#include "package/package_header.h"

namespace quillspan {

class Screen;
struct RunState;

enum class RunEnd {
  Completed,     // every file was written, or kept as the user chose
  FilesFailed,   // every file was handled, some failed (message 15); what was written stays
  FolderFailed,  // a catalogue folder was refused or could not be made (message 13); the
                 // folders made before it have been removed
  Stopped,       // cancelled; what the run wrote has been removed
  Abandoned,     // the package is damaged or the disk full: message 14 has been shown, and
                 // what the run wrote has been removed
};

// Reads the package from header.ExePath. Throws only when the package cannot be opened;
// anything later that stops the run ends it as Abandoned. The package file, the
// decompressor and the progress window are released on every path. On every end but
// Completed and FilesFailed, the destination holds again what it held before the run,
// apart from what could not be removed or put back, which the summary has listed.
RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state);

}  // namespace quillspan
