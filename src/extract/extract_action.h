#pragma once
// The extract action: everything the button "&Extrair!" does, from the destination checks
// to the success message and the start of the packaged program.
#include <functional>

#include "package/package_header.h"

namespace quillspan {

class Screen;
struct RunState;

// Runs on the GUI thread and returns to the message loop in every case: any failure it
// cannot report more precisely becomes message 14. After a successful run it rebuilds the
// folder tree, shows message 33 and then calls runPackagedProgram (which may be empty);
// after a run in which some file failed, it rebuilds the tree and ends with message 14.
// A call made while an action is in progress (from a message loop run inside it) does
// nothing.
void ExtractAction(Screen& screen, const PackageHeader& header, RunState& state,
                   const std::function<void()>& runPackagedProgram);

}  // namespace quillspan
