#pragma once
// Removing what a run extracted: after the packaged program has been used, or at once
// when the user stopped the run.
#include <string>
#include <vector>

namespace quillspan {

class Screen;
struct RunState;

// Deletes, under state.DestinationRoot, every catalogue file the last run wrote that still
// has its stored time, and puts back every file the run replaced and kept aside; then
// removes the catalogue folders the run made (last first), then the destination levels the
// run created (deepest first); each folder only when empty. Returns the summary lines of
// what could not be put back (by the name it waits under and the name to give it back),
// then of what could not be removed (a file changed since it was written included), and
// shows them in the summary window when there are any.
// The kept files are forgotten: put back, or left to the user where the summary says. Never
// touches a catalogue path that would lead outside DestinationRoot, and never deletes
// through, or removes, a junction or symbolic link: such a path is listed instead.
std::vector<std::wstring> UndoExtraction(Screen& screen, RunState& state);

}  // namespace quillspan
