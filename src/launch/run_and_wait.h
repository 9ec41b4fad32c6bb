#pragma once
// Starting the packaged program from the extracted tree and waiting for it to end on a
// worker thread, while the GUI thread keeps handling the main window.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quillspan {

class ProgramWaitThread;

// The launch state of the main window. Everything here is touched on the GUI thread only;
// the wait thread reads its own copy of the two handles.
class ProgramLaunch {
 public:
  ProgramLaunch() = default;
  ~ProgramLaunch();
  ProgramLaunch(const ProgramLaunch&) = delete;
  ProgramLaunch& operator=(const ProgramLaunch&) = delete;

  // Starts path with the command line "\"path\" parameters", in the path's own folder when
  // useFolder is set, and a wait thread for it. Returns -1 when it runs, otherwise the
  // system's error code of the failed start (a code that reads below -1 becomes 267).
  std::int32_t RunAndWait(const std::wstring& path, const std::wstring& parameters, bool useFolder);

  // Ends a wait that is still running (the main window's destruction, or a new start).
  void SignalAbort();

  // A wait thread has been started at least once.
  bool WaitThreadStarted() const { return waitThreadStarted_; }
  bool WaitEnded = false;
  // The wait ended because the abort event was signalled, not because the program ended.
  bool WaitAborted = false;
  // The awaited program has ended and the main window is being closed to offer removal.
  bool ProgramFinished = false;

 private:
  friend class ProgramWaitThread;
  // The wait thread's end notification, on the GUI thread.
  void OnWaitEnded(ProgramWaitThread& thread);

  // The thread of the wait that is running, which owns the wait handles (the abort event
  // and the process); null when none runs.
  ProgramWaitThread* thread_ = nullptr;
  bool waitThreadStarted_ = false;
};

// What the launch step leaves the main window to do.
enum class LaunchEnd {
  EndProgram,         // end at once, without the close protocol
  NameRefused,        // the package's program name leads outside the extracted tree
  StartFailed,        // the program could not be started; errorCode says why
  CloseAfterProgram,  // the awaited program ended: close the window to offer removal
  WaitLeft,           // the wait was left (the window is closing or the program quitting)
};

struct LaunchOutcome {
  LaunchEnd end = LaunchEnd::EndProgram;
  std::wstring programPath;    // the full path that was (or would have been) started
  std::int32_t errorCode = 0;  // StartFailed: the system's error code of the start
};

struct LaunchRequest {
  std::wstring DestinationRoot;
  std::wstring LaunchName;  // from the package, relative to DestinationRoot; empty: none
  bool RunProgram = true;   // the main window's check box is ticked
  bool WaitForProgram = false;
};

// The launch step after a successful extraction. While waiting it runs the message loop
// until the wait ends, the program quits, or leaveWait answers true (the main window's
// close went ahead). Shows nothing: a refused name or a failed start is the caller's to
// tell.
LaunchOutcome RunPackagedProgram(const LaunchRequest& request, ProgramLaunch& launch,
                                 const std::function<bool()>& leaveWait);

// A launch name stays inside the extracted tree: relative, without drive, stream or
// ".." levels.
bool IsSafeLaunchName(const std::wstring& name);

}  // namespace quillspan
