#pragma once

namespace quillspan::win {

// Handles every message that is waiting, then returns (the toolkit's "process messages").
// Returns false when WM_QUIT was met; it is posted again for the outer loop.
bool PumpPendingMessages();

// The outer loop of the program: runs until WM_QUIT, returns its exit code.
int RunMessageLoop();

}  // namespace quillspan::win
