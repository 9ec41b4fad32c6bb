#pragma once
// One extraction run, after the destination checks: the catalogue and its folders, then
// every body in order, under the progress window, asking before overwriting. A stopped
// run removes what it extracted at once.
#include "package/package_header.h"

namespace quillspan {

class Screen;
struct RunState;

enum class RunEnd {
  Completed,     // every file was handled (some may have failed with message 15)
  FolderFailed,  // a catalogue folder was refused or could not be made (message 13)
  Stopped,       // cancelled; what was extracted has been removed
};

// Reads the package from header.ExePath. Throws on anything the run cannot report by
// itself (the package cannot be opened or read, the catalogue is cut off); the package
// file, the decompressor and the progress window are released on every path.
RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state);

}  // namespace quillspan
