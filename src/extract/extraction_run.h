#pragma once
// One extraction run, after the destination checks: the catalogue and its folders, then
// every body in order, under the progress window, asking before overwriting, and at the
// end the stream's own end and check value. A stopped run, or one that met a damaged
// payload or a full disk, removes what it wrote at once.
#include "package/package_header.h"

namespace quillspan {

class Screen;
struct RunState;

enum class RunEnd {
  Completed,     // every file was written, or kept as the user chose
  FilesFailed,   // every file was handled, some failed (message 15); what was written stays
  FolderFailed,  // a catalogue folder was refused or could not be made (message 13)
  Stopped,       // cancelled; what the run wrote has been removed
  Abandoned,     // the payload is damaged or the disk full: message 14 has been shown, and
                 // what the run wrote has been removed
};

// Reads the package from header.ExePath. Throws on anything the run cannot report by
// itself (the package cannot be opened or read, the catalogue is cut off); the package
// file, the decompressor and the progress window are released on every path.
RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state);

}  // namespace quillspan
