#pragma once
// Removing what a run extracted: after the packaged program has been used, or at once
// when the user stopped the run.
#include <string>
#include <vector>

namespace quillspan {

class Screen;
struct RunState;

// Deletes, under state.DestinationRoot, every catalogue file that still has its stored time,
// then the catalogue folders (last first), then the destination levels the run created
// (deepest first); each folder only when empty. Returns the summary lines of what could
// not be removed, and shows them in the summary window when there are any. Never touches
// a catalogue path that would lead outside DestinationRoot.
std::vector<std::wstring> UndoExtraction(Screen& screen, const RunState& state);

}  // namespace quillspan
