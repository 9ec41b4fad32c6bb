#include "launch/run_and_wait.h"

#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/handle.h"
#include "win/message_pump.h"
#include "win/worker_thread.h"

namespace quillspan {

// Waits for either the abort event (entry 0) or the program (entry 1).
class ProgramWaitThread final : public win::WorkerThread {
 public:
  ProgramWaitThread(ProgramLaunch& owner, win::UniqueKernelHandle abortEvent,
                    win::UniqueKernelHandle process)
      : owner_(&owner), abortEvent_(std::move(abortEvent)), process_(std::move(process)) {
    Handles[0] = abortEvent_.get();
    Handles[1] = process_.get();
  }

  DWORD WaitResult = WAIT_FAILED;
  static constexpr DWORD HandleCount = 2;
  HANDLE Handles[HandleCount];

 protected:
  void Work() override {
    WaitResult = WaitForMultipleObjects(HandleCount, Handles, FALSE, INFINITE);
  }
  // The handles close with this object, right after the notification.
  void OnEnded() override {
    if (owner_) owner_->OnWaitEnded(*this);
  }

 public:
  void SignalAbort() { SetEvent(abortEvent_.get()); }
  // The launch state is going away before the wait has ended.
  void Detach() { owner_ = nullptr; }

 private:
  ProgramLaunch* owner_;
  win::UniqueKernelHandle abortEvent_;
  win::UniqueKernelHandle process_;
};

ProgramLaunch::~ProgramLaunch() {
  // A wait that still runs is told to end; nothing waits for its thread, which frees
  // itself if the message loop still runs, or is left to the process's end.
  if (thread_) {
    thread_->Detach();
    thread_->SignalAbort();
  }
}

void ProgramLaunch::SignalAbort() {
  if (thread_) thread_->SignalAbort();
}

std::int32_t ProgramLaunch::RunAndWait(const std::wstring& path, const std::wstring& parameters,
                                       bool useFolder) {
  // A wait still running on an older program ends, and its end no longer concerns us.
  if (thread_) {
    thread_->Detach();
    thread_->SignalAbort();
    thread_ = nullptr;
  }
  std::wstring commandLine = L"\"" + path + L"\" " + parameters;
  std::wstring folder;
  if (useFolder) {
    const std::size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) folder = path.substr(0, slash + 1);
  }
  // Only the structure's size: the program opens its windows as it chooses.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                      nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    const auto code = static_cast<std::int32_t>(GetLastError());
    return code < -1 ? 267 : code;
  }
  win::UniqueKernelHandle process(info.hProcess);
  win::UniqueKernelHandle mainThread(info.hThread);
  mainThread.reset();  // not needed: the wait is on the process

  win::UniqueKernelHandle abortEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  WaitEnded = false;
  WaitAborted = false;
  ProgramFinished = false;
  auto* thread = new ProgramWaitThread(*this, std::move(abortEvent), std::move(process));
  try {
    thread->Start();
  } catch (...) {
    // Without its wait the program just runs on; report it as ended so nothing hangs.
    delete thread;
    WaitEnded = true;
    return -1;
  }
  thread_ = thread;
  waitThreadStarted_ = true;
  return -1;
}

void ProgramLaunch::OnWaitEnded(ProgramWaitThread& thread) {
  thread_ = nullptr;
  WaitEnded = true;
  WaitAborted = thread.WaitResult == WAIT_OBJECT_0;
}

bool IsSafeLaunchName(const std::wstring& name) {
  if (name.empty()) return false;
  // The name's folder part follows the rules of a catalogue folder, its last level those
  // of a file name.
  std::size_t split = name.find_last_of(L"\\/");
  const std::wstring_view text(name);
  if (split == std::wstring::npos) return IsSafeFileName(text);
  return IsSafeFolderPath(text.substr(0, split + 1)) && IsSafeFileName(text.substr(split + 1));
}

LaunchOutcome RunPackagedProgram(const LaunchRequest& request, ProgramLaunch& launch,
                                 const std::function<bool()>& leaveWait) {
  LaunchOutcome outcome;
  if (request.LaunchName.empty() || !request.RunProgram) return outcome;
  outcome.programPath = JoinPath(request.DestinationRoot, std::wstring()) + request.LaunchName;
  // A package is outside input: its program must be one of the files it extracted.
  if (!IsSafeLaunchName(request.LaunchName)) {
    outcome.end = LaunchEnd::NameRefused;
    return outcome;
  }
  const std::int32_t started = launch.RunAndWait(outcome.programPath, std::wstring(), true);
  if (started >= 0) {
    outcome.end = LaunchEnd::StartFailed;
    outcome.errorCode = started;
    return outcome;
  }
  if (!request.WaitForProgram) return outcome;
  // The end notification is a posted message, so waiting for the next message cannot miss it.
  outcome.end = LaunchEnd::WaitLeft;
  while (!launch.WaitEnded) {
    if (!win::PumpPendingMessages() || (leaveWait && leaveWait())) return outcome;
    if (!launch.WaitEnded) WaitMessage();
  }
  if (!launch.WaitAborted) outcome.end = LaunchEnd::CloseAfterProgram;
  return outcome;
}

}  // namespace quillspan
