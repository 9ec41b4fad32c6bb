#include "launch/run_and_wait.h"

#include <memory>

#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/message_pump.h"
#include "win/shell_library.h"
#include "win/worker_thread.h"

namespace quillspan {

// Waits for either the abort event (entry 0) or the program (entry 1).
class ProgramWaitThread final : public win::WorkerThread {
 public:
  ProgramWaitThread(ProgramLaunch& owner, DWORD (*waitForAny)(DWORD, const HANDLE*),
                    win::UniqueKernelHandle abortEvent, win::UniqueKernelHandle process)
      : owner_(&owner),
        waitForAny_(waitForAny),
        abortEvent_(std::move(abortEvent)),
        process_(std::move(process)) {
    Handles[0] = abortEvent_.get();
    Handles[1] = process_.get();
  }

  DWORD WaitResult = WAIT_FAILED;
  static constexpr DWORD HandleCount = 2;
  HANDLE Handles[HandleCount];

 protected:
  void Work() override { WaitResult = waitForAny_(HandleCount, Handles); }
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
  DWORD (*waitForAny_)(DWORD, const HANDLE*);
  win::UniqueKernelHandle abortEvent_;
  win::UniqueKernelHandle process_;
};

namespace {

DWORD CreateProgramProcess(const wchar_t* path, wchar_t* commandLine, const wchar_t* folder,
                           HANDLE* process) {
  // Only the structure's size: the program opens its windows as it chooses.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path, commandLine, nullptr, nullptr, FALSE,
                      CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                      nullptr, folder, &startup, &info)) {
    return GetLastError();
  }
  win::UniqueKernelHandle mainThread(info.hThread);  // not needed: the wait is on the process
  *process = info.hProcess;
  return 0;
}

// CreateProcessW refuses a program whose manifest asks for administrator rights (or that
// installer detection takes for a setup) with ERROR_ELEVATION_REQUIRED; the shell shows the
// consent prompt for it. Its own error boxes stay off: the main window tells what failed.
DWORD ShellStartProgram(const wchar_t* path, const wchar_t* parameters, const wchar_t* folder,
                        HANDLE* process) {
  const auto execute = win::Shell().ExecuteEx;
  if (!execute) return ERROR_ELEVATION_REQUIRED;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  // The consent prompt comes to the front only for the window in front.
  info.hwnd = GetActiveWindow();
  info.lpFile = path;
  info.lpParameters = parameters;
  info.lpDirectory = folder;
  info.nShow = SW_SHOWNORMAL;
  if (!execute(&info)) {
    const DWORD error = GetLastError();
    return error ? error : ERROR_ELEVATION_REQUIRED;
  }
  *process = info.hProcess;
  return 0;
}

}  // namespace

LaunchServices SystemLaunchServices() {
  return {
      CreateProgramProcess,
      ShellStartProgram,
      [] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); },
      [](DWORD count, const HANDLE* handles) {
        return WaitForMultipleObjects(count, handles, FALSE, INFINITE);
      },
      [](win::WorkerThread& thread) { thread.Start(); },
  };
}

ProgramLaunch::ProgramLaunch(LaunchServices services) : services_(services) {}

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
    // Windows takes '/' as a separator too, and a package's program name may use it.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) folder = path.substr(0, slash + 1);
    // Windows checks the current folder before the program named as the application and
    // would call a missing one a bad folder (267); the program is what is not there.
    const auto attributes = folder.empty() ? std::nullopt : win::FileAttributes(folder);
    if (!folder.empty() && (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY))) {
      return ERROR_PATH_NOT_FOUND;
    }
  }
  // The path goes in as the application's name too: from the command line alone Windows
  // would look for the program along its search rules (the stub's folder, the system
  // folders, the PATH) when the path has no folder or its file is missing.
  const wchar_t* const startFolder = folder.empty() ? nullptr : folder.c_str();
  HANDLE started = nullptr;
  DWORD error =
      services_.CreateProgramProcess(path.c_str(), commandLine.data(), startFolder, &started);
  if (error == ERROR_ELEVATION_REQUIRED) {
    error = services_.ShellStartProgram(path.c_str(), parameters.c_str(), startFolder, &started);
  }
  if (error != 0) {
    const auto code = static_cast<std::int32_t>(error);
    return code < -1 ? 267 : code;
  }
  win::UniqueKernelHandle process(started);

  WaitEnded = false;
  WaitAborted = false;
  WaitLost = false;
  ProgramFinished = false;
  // From here on the program runs. A wait that cannot be set up must not pass for its end:
  // that would offer to delete the files of a setup that is still running. The shell may
  // start a program and give no handle to it.
  win::UniqueKernelHandle abortEvent(process ? services_.CreateAbortEvent() : nullptr);
  if (!abortEvent) {
    WaitLost = true;
    return -1;
  }
  auto thread = std::make_unique<ProgramWaitThread>(*this, services_.WaitForAny,
                                                    std::move(abortEvent), std::move(process));
  try {
    services_.StartThread(*thread);
  } catch (...) {
    WaitLost = true;
    return -1;
  }
  thread_ = thread.release();  // it frees itself once its end has been handled
  waitThreadStarted_ = true;
  return -1;
}

void ProgramLaunch::OnWaitEnded(ProgramWaitThread& thread) {
  thread_ = nullptr;
  switch (thread.WaitResult) {
    case WAIT_OBJECT_0:  // the abort event
      WaitEnded = true;
      WaitAborted = true;
      break;
    case WAIT_OBJECT_0 + 1:  // the program
      WaitEnded = true;
      WaitAborted = false;
      break;
    default:
      // WAIT_FAILED: nothing is known about the program, which may well run on.
      WaitLost = true;
      break;
  }
}

bool IsSafeLaunchName(const std::wstring& name) {
  if (name.empty()) return false;
  // The name's folder part follows the rules of a catalogue folder, its last level those
  // of a file name.
  std::size_t split = name.find_last_of(L"\\/");
  const std::wstring_view text(name);
  if (split == std::wstring::npos) return IsSafeFileName(text);
  return split > 0 && IsSafeFolderPath(text.substr(0, split)) &&
         IsSafeFileName(text.substr(split + 1));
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
  while (!launch.WaitEnded && !launch.WaitLost) {
    if (!win::PumpPendingMessages() || (leaveWait && leaveWait())) return outcome;
    if (!launch.WaitEnded && !launch.WaitLost) WaitMessage();
  }
  if (launch.WaitLost) {
    outcome.end = LaunchEnd::WaitLost;
  } else if (!launch.WaitAborted) {
    outcome.end = LaunchEnd::CloseAfterProgram;
  }
  return outcome;
}

}  // namespace quillspan
