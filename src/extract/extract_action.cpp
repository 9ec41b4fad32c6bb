#include "extract/extract_action.h"

#include "extract/destination.h"
#include "extract/extraction_run.h"
#include "extract/message_numbers.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "win/text.h"

namespace quillspan {
namespace {

// From the button press until the action returns: the application-starting cursor and
// the busy mark; the default cursor again on every path.
class ActionFrame {
 public:
  ActionFrame(Screen& screen, RunState& state) : screen_(screen), state_(state) {
    state_.ActionInProgress = true;
    screen_.SetCursor(CursorKind::AppStarting);
  }
  ~ActionFrame() {
    screen_.SetCursor(CursorKind::Default);
    state_.ActionInProgress = false;
  }
  ActionFrame(const ActionFrame&) = delete;
  ActionFrame& operator=(const ActionFrame&) = delete;

 private:
  Screen& screen_;
  RunState& state_;
};

bool CheckDestination(Screen& screen, const PackageHeader& header, RunState& state) {
  const auto destination = ResolveDestination(screen);
  if (!destination) return false;
  if (!CheckFreeSpace(screen, *destination, header.RequiredBytes)) return false;
  state.DestinationRoot = *destination;
  state.CreatedLevels.clear();
  if (!PrepareDestination(screen, state)) return false;
  // Looked up and asked about as typed; from here on, the run and its undo use the folder
  // the system reads it as.
  state.DestinationRoot = NormalisedFolder(state.DestinationRoot);
  return true;
}

}  // namespace

void ExtractAction(Screen& screen, const PackageHeader& header, RunState& state,
                   const std::function<void()>& runPackagedProgram) {
  // The message loop runs inside the action: a second press must not start a second one
  // over the same catalogue and package file.
  if (state.ActionInProgress) return;
  state.StopRequested = false;
  ActionFrame frame(screen, state);
  try {
    if (!CheckDestination(screen, header, state)) return;
    const RunEnd end = RunExtraction(screen, header, state);
    if (end != RunEnd::Completed && end != RunEnd::FilesFailed) return;
    screen.RebuildTreeAndSelect(screen.DestinationText());
    if (end == RunEnd::FilesFailed) {
      // The folder is incomplete: no success, and nothing is started from it. What was
      // written stays for the user to see.
      screen.ShowMessage(message::kCopyProblem, {});
      return;
    }
    screen.ShowMessage(message::kSuccess, win::AnsiToWide(header.Title));
    if (runPackagedProgram) runPackagedProgram();
  } catch (...) {
    screen.ShowMessage(message::kCopyProblem, {});
  }
}

}  // namespace quillspan
