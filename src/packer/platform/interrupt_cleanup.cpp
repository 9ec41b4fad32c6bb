#include "packer/platform/interrupt_cleanup.h"

#ifdef _WIN32
#include <windows.h>

#include <csignal>
#else
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace quillspan::packer {
namespace {

std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The undos not yet run nor kept, oldest first. Only touched under RegistryMutex.
std::vector<std::function<void()>*>& Registry() {
  static std::vector<std::function<void()>*> undos;
  return undos;
}

// Runs on the watcher's thread with the hold taken; the process ends right after, so the
// entries stay where they are.
void RunEveryUndo() {
  auto& undos = Registry();
  for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
    try {
      (**it)();
    } catch (...) {  // one undo that fails must not stop the others
    }
  }
}

// Set under the hold, read under it by whoever handles a signal.
std::atomic<bool>& Committing() {
  static std::atomic<bool> committing{false};
  return committing;
}

}  // namespace

void CommitHasBegun() { Committing() = true; }

std::unique_lock<std::recursive_mutex> InterruptHold() {
  return std::unique_lock<std::recursive_mutex>(RegistryMutex());
}

PendingUndo::PendingUndo(std::function<void()> undo) { Set(std::move(undo)); }

PendingUndo::~PendingUndo() { Run(); }

void PendingUndo::Set(std::function<void()> undo) {
  const auto hold = InterruptHold();
  Keep();
  undo_ = std::move(undo);
  Registry().push_back(&undo_);
  registered_ = true;
}

void PendingUndo::Keep() {
  const auto hold = InterruptHold();
  if (!registered_) return;
  auto& undos = Registry();
  undos.erase(std::find(undos.begin(), undos.end(), &undo_));
  registered_ = false;
}

void PendingUndo::Run() {
  const auto hold = InterruptHold();
  if (!registered_) return;
  Keep();
  try {
    undo_();
  } catch (...) {  // an undo reports nothing: what it cannot remove stays
  }
}

#ifdef _WIN32

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : 1 /* SIGHUP */;
  // A second event runs on another thread and waits here until the process has ended.
  const auto hold = InterruptHold();
  // Past the point of no return: the work ends as it would have without the event (closing
  // the console still ends the process once this returns).
  if (Committing()) return TRUE;
  RunEveryUndo();
  // No return: Windows would go on to the next handler, which ends the process without
  // our status. TerminateProcess rather than ExitProcess: the command's own threads may
  // hold locks that the runtime's exit would wait for.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + signal));
  return TRUE;
}

}  // namespace

struct InterruptWatch::State {};

InterruptWatch::InterruptWatch() {
  Committing() = false;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
  std::fflush(stdout);
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  Committing() = false;
}

#else

namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The watched signals the command was not told to ignore: a shell runs a background job
// with SIGINT ignored, and nohup ignores SIGHUP.
sigset_t SignalsToWatch() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kWatchedSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal);
  }
  return set;
}

// Returns only when the work is past its point of no return: the signal is then dropped.
void UndoAndEndBy(int signal) {
  const auto hold = InterruptHold();  // waits for the step in progress to finish
  if (Committing()) return;
  RunEveryUndo();
  // As the signal itself would have ended it, so that the caller's shell sees 128 + the
  // signal's number and stops too. Only this thread unblocks it; the others keep it
  // blocked, so nothing else runs meanwhile.
  std::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace

struct InterruptWatch::State {
  sigset_t watched;
  sigset_t previous;
  int wakeUp = 0;  // a watched signal, for the destructor to end the wait with
  std::atomic<bool> stopping{false};
  std::thread watcher;
};

InterruptWatch::InterruptWatch() : state_(std::make_unique<State>()) {
  Committing() = false;
  state_->watched = SignalsToWatch();
  for (const int signal : kWatchedSignals) {
    if (sigismember(&state_->watched, signal) == 1) state_->wakeUp = signal;
  }
  if (state_->wakeUp == 0) return;  // every one ignored: nothing to watch
  pthread_sigmask(SIG_BLOCK, &state_->watched, &state_->previous);
  State* state = state_.get();
  state_->watcher = std::thread([state] {
    for (;;) {
      siginfo_t info{};
      const int signal = sigwaitinfo(&state->watched, &info);
      if (signal < 0) continue;  // EINTR
      // The destructor's own wake-up call. Told by the sender, not by si_code: some
      // kernels report pthread_kill's signals as SI_USER.
      if (state->stopping && info.si_pid == getpid()) return;
      UndoAndEndBy(signal);
    }
  });
}

InterruptWatch::~InterruptWatch() {
  // While SIGPIPE is still blocked and taken by the watcher: a reader gone away gives EPIPE
  // here, and the signal is the watcher's to judge. Ignored from then on: what stdio still
  // holds for that reader is written again at exit.
  if (std::fflush(stdout) != 0 && errno == EPIPE) std::signal(SIGPIPE, SIG_IGN);
  const bool committed = Committing();
  if (state_->wakeUp == 0) {
    Committing() = false;
    return;
  }
  state_->stopping = true;
  pthread_kill(state_->watcher.native_handle(), state_->wakeUp);
  state_->watcher.join();
  Committing() = false;
  if (committed) {
    // The work is done: what came in the meantime has no work left to interrupt.
    const timespec now{0, 0};
    while (sigtimedwait(&state_->watched, nullptr, &now) > 0) {
    }
  }
  // A signal that came in the meantime is delivered now, as it would have been without us.
  pthread_sigmask(SIG_SETMASK, &state_->previous, nullptr);
}

#endif

}  // namespace quillspan::packer
