#include "packer/platform/interrupt_cleanup.h"

#ifdef _WIN32
#include <windows.h>

#include <csignal>
#else
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#endif

#include <algorithm>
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

}  // namespace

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
  RunEveryUndo();
  // No return: Windows would go on to the next handler, which ends the process without
  // our status. TerminateProcess rather than ExitProcess: the command's own threads may
  // hold locks that the runtime's exit would wait for.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + signal));
  return TRUE;
}

}  // namespace

struct InterruptWatch::State {};

InterruptWatch::InterruptWatch() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

InterruptWatch::~InterruptWatch() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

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

[[noreturn]] void UndoAndEndBy(int signal) {
  const auto hold = InterruptHold();  // waits for the step in progress to finish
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
  if (state_->wakeUp == 0) return;
  state_->stopping = true;
  pthread_kill(state_->watcher.native_handle(), state_->wakeUp);
  state_->watcher.join();
  // A signal that came in the meantime is delivered now, as it would have been without us.
  pthread_sigmask(SIG_SETMASK, &state_->previous, nullptr);
}

#endif

}  // namespace quillspan::packer
