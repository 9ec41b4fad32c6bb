#pragma once
// What pack and extract have half-done on disk, undone when they fail and when they are
// interrupted. Each change that must not outlive a failed run (a temporary file, the
// staging folder, files already moved into the destination) has a PendingUndo; its owner
// runs it on the way out unless the change is kept, and an InterruptWatch runs every
// registered one, newest first, when a signal (on Windows, a console event) ends the run.
//
// Why a watcher thread and not a signal handler: the undo of extract walks and removes a
// staging folder and puts replaced files back, which takes far more than the few
// async-signal-safe calls a handler may make. So the watched signals are blocked in every
// thread, and one thread waits for them with sigwaitinfo; it runs ordinary code. Windows
// does the same of its own accord: a console control handler runs on a thread of its own.
// The command changes the disk only while it holds InterruptHold, so the watcher, which
// takes it too, always finds the registry matching the disk. The signals stay blocked
// while the watcher undoes, so a second one waits and changes nothing.
#include <functional>
#include <memory>
#include <mutex>

namespace quillspan::packer {

// Held around each step that creates, renames or removes something and updates its undo.
// Recursive: an undo run by its owner may take it again.
std::unique_lock<std::recursive_mutex> InterruptHold();

class PendingUndo {
 public:
  PendingUndo() = default;
  // Registers undo, which must not throw. Take InterruptHold before making the change it
  // undoes, and keep it until this is registered.
  explicit PendingUndo(std::function<void()> undo);
  // Runs the undo unless Keep() or Run() came first.
  ~PendingUndo();
  PendingUndo(const PendingUndo&) = delete;
  PendingUndo& operator=(const PendingUndo&) = delete;

  void Set(std::function<void()> undo);
  // The change stays: the undo is dropped without running.
  void Keep();
  // Undoes now (once).
  void Run();

 private:
  std::function<void()> undo_;
  bool registered_ = false;
};

// While one lives, SIGINT, SIGTERM, SIGHUP and SIGPIPE (those not ignored when it starts)
// run every pending undo and then end the process as the signal would: status 128 plus
// its number. On Windows, Ctrl+C, Ctrl+Break and closing the console do the same, with
// 128 + SIGINT, and 128 + SIGHUP for closing, logging off or shutting down. Make it
// before the command starts any thread, which inherits the blocked signals.
// The work has reached the point where it is finished rather than undone: the moves into
// place have begun. From here on a watched signal changes nothing: the command goes on to
// its end and its status is the one of the work done, 0 or the failure that happened (whose
// undo still runs). The watch then writes out what stdout holds while it still catches
// SIGPIPE, so that a reader that went away (`| head -0`) does not turn done into
// interrupted. Call it with InterruptHold held.
void CommitHasBegun();

class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quillspan::packer
