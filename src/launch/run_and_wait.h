#pragma once
// Starting the packaged program from the extracted tree and waiting for it to end on a
// worker thread, while the GUI thread keeps handling the main window.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// CreateProcessW's answer for a program that asks for administrator rights; MinGW-w64's
// winerror.h lacks it.
#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L
#endif

namespace quillspan {

namespace win {
class WorkerThread;
}

class ProgramWaitThread;

// The system calls that starting the packaged program and waiting for it go through. The
// real ones are the default; tests replace them to give each start result and to make the
// wait fail.
struct LaunchServices {
  // Creates the program's process from path (as the application) and commandLine, in
  // folder (null: ours). 0 and the process handle, or the system's error code.
  DWORD (*CreateProgramProcess)
  (const wchar_t* path, wchar_t* commandLine, const wchar_t* folder, HANDLE* process);
  // Starts the program through the shell, which asks for consent when its manifest wants
  // administrator rights. 0 and the process handle (null when the shell gives none), or the
  // system's error code: ERROR_CANCELLED when the user refused.
  DWORD (*ShellStartProgram)
  (const wchar_t* path, const wchar_t* parameters, const wchar_t* folder, HANDLE* process);
  // A new unnamed manual-reset event, not signalled; null when it cannot be made.
  HANDLE (*CreateAbortEvent)();
  // Waits without time limit for any one of count handles: WAIT_OBJECT_0 + the index of
  // the handle that ended the wait, or WAIT_FAILED.
  DWORD (*WaitForAny)(DWORD count, const HANDLE* handles);
  // Starts the wait's thread; throws when it cannot be made.
  void (*StartThread)(win::WorkerThread& thread);
};
LaunchServices SystemLaunchServices();

// The launch state of the main window. Everything here is touched on the GUI thread only;
// the wait thread reads its own copy of the two handles.
class ProgramLaunch {
 public:
  explicit ProgramLaunch(LaunchServices services = SystemLaunchServices());
  ~ProgramLaunch();
  ProgramLaunch(const ProgramLaunch&) = delete;
  ProgramLaunch& operator=(const ProgramLaunch&) = delete;

  // Starts the program at path (named as the application, so no search takes place) with
  // the command line "\"path\" parameters", in the path's own folder when useFolder is set,
  // and a wait thread for it. A program that needs elevation (ERROR_ELEVATION_REQUIRED) is
  // started through the shell instead. Returns -1 when it runs, otherwise the system's
  // error code of the failed start (a code that reads below -1 becomes 267). A wait that
  // cannot be started, or a shell start that gives no process, leaves WaitLost set.
  std::int32_t RunAndWait(const std::wstring& path, const std::wstring& parameters, bool useFolder);

  // Ends a wait that is still running (the main window's destruction, or a new start).
  void SignalAbort();

  // A wait thread has been started at least once.
  bool WaitThreadStarted() const { return waitThreadStarted_; }
  bool WaitEnded = false;
  // The wait ended because the abort event was signalled, not because the program ended.
  bool WaitAborted = false;
  // The program was started but its end cannot be awaited: the wait could not start, or
  // failed. It counts as running for good: WaitEnded stays false.
  bool WaitLost = false;
  // The awaited program has ended and the main window is being closed to offer removal.
  bool ProgramFinished = false;

 private:
  friend class ProgramWaitThread;
  // The wait thread's end notification, on the GUI thread.
  void OnWaitEnded(ProgramWaitThread& thread);

  LaunchServices services_;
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
  WaitLost,           // the program runs but its end cannot be awaited: offer only closing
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
