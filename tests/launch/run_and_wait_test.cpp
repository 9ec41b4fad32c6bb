// Starting the packaged program and waiting for it, with a probe program of ours that
// reports its command line and current folder and can be held running by an event.
#include "launch/run_and_wait.h"

#include <gtest/gtest.h>

#include "support/modal_driver.h"
#include "support/probe_report.h"
#include "test_folder.h"
#include "win/handle.h"
#include "win/text.h"
#include "win/win_error.h"
#include "win/worker_thread.h"

namespace quillspan {
namespace {

using testing::PumpUntil;

// Copies the probe into folder under name and gives its full path.
std::wstring PlaceProbe(const std::wstring& folder, const std::wstring& name) {
  const std::wstring target = folder + L"\\" + name;
  // The result is ignored because some callers pass a folder that already exists. One level is
  // created at most, so the parent has to be there first.
  CreateDirectoryW(folder.c_str(), nullptr);
  // A failed copy is recorded but does not stop the test, since the path is returned regardless; a
  // launch that then fails may have its cause here.
  EXPECT_TRUE(
      CopyFileW((testing::ProgramFolder() + L"launch_probe.exe").c_str(), target.c_str(), FALSE));
  return target;
}

// What the probe wrote in folder: its command line and its current folder.
std::pair<std::wstring, std::wstring> ProbeReport(const std::wstring& folder) {
  // The probe writes this file relative to its current folder when QUILLSPAN_PROBE_OUT is unset,
  // so finding it here already shows in which folder the program was started.
  return testing::ReadProbeReport(folder + L"\\probe-out.txt");
}

TEST(RunAndWait, StartsTheProgramQuotedInItsOwnFolderAndReportsItsEnd) {
  testing::ProbeFolder temp;
  const std::wstring folder = temp / L"pasta com espa\u00E7os";
  const std::wstring program = PlaceProbe(folder, L"setup.exe");
  ProgramLaunch launch;
  // A result of -1 means the start succeeded; a failed start gives a system error code instead.
  ASSERT_EQ(launch.RunAndWait(program, L"", true), -1);
  EXPECT_TRUE(launch.WaitThreadStarted());
  // Nothing holds this probe, so it may have exited already. The check relies on WaitEnded staying
  // false until PumpUntil handles messages.
  EXPECT_FALSE(launch.WaitEnded);
  const auto [commandLine, currentFolder] = ProbeReport(folder);
  // The blank after the closing quote is there even though the second argument is empty.
  EXPECT_EQ(commandLine, L"\"" + program + L"\" ");
  EXPECT_EQ(currentFolder, folder);
  ASSERT_TRUE(PumpUntil([&] { return launch.WaitEnded; }));
  EXPECT_FALSE(launch.WaitAborted);
}

TEST(RunAndWait, AbortEndsTheWaitWhileTheProgramRunsOn) {
  testing::ProbeFolder temp;
  // The hold must exist before the start: the probe tries to open the event once and exits at once
  // without it, which would end the wait with no abort.
  testing::ProbeHold hold;
  const std::wstring program = PlaceProbe(temp.Path(), L"setup.exe");
  ProgramLaunch launch;
  ASSERT_EQ(launch.RunAndWait(program, L"", true), -1);
  ProbeReport(temp.Path());
  launch.SignalAbort();
  ASSERT_TRUE(PumpUntil([&] { return launch.WaitEnded; }));
  EXPECT_TRUE(launch.WaitAborted);
}

TEST(RunAndWait, FailedStartGivesTheSystemCode) {
  testing::ProbeFolder temp;
  ProgramLaunch launch;
  EXPECT_EQ(launch.RunAndWait(temp / L"nada.exe", L"", true), ERROR_FILE_NOT_FOUND);
  const std::int32_t missingFolder = launch.RunAndWait(temp / L"falta\\nada.exe", L"", true);
  // Either code is accepted, because a path whose folder is missing can be reported both ways.
  EXPECT_TRUE(missingFolder == ERROR_PATH_NOT_FOUND || missingFolder == ERROR_FILE_NOT_FOUND);
  // Neither failed start may leave a wait thread behind, since there is no process to wait for.
  EXPECT_FALSE(launch.WaitThreadStarted());
}

TEST(RunAndWait, TheProgramFolderEndsAtTheLastSlashOfEitherKind) {
  testing::ProbeFolder temp;
  testing::ProbeHold hold;
  const std::wstring folder = temp / L"sub";
  PlaceProbe(folder, L"setup.exe");
  ProgramLaunch launch;
  const std::wstring program = temp.Path() + L"\\sub/setup.exe";
  ASSERT_EQ(launch.RunAndWait(program, L"", true), -1);
  const auto [commandLine, currentFolder] = ProbeReport(folder);
  EXPECT_EQ(commandLine, L"\"" + program + L"\" ");
  EXPECT_EQ(currentFolder, folder);
  launch.SignalAbort();
  hold.Release();
  PumpUntil([&] { return launch.WaitEnded; });
}

// The path is the program: it is not looked for along the search path when it names a
// file that is not there, as it would be from the command line alone.
TEST(RunAndWait, AProgramThatIsNotThereIsNotSearchedForElsewhere) {
  testing::ProbeFolder temp;
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(temp.Path().c_str());
  ProgramLaunch launch;
  // notepad.exe lies in the system folder, where a search would find it.
  const std::int32_t started = launch.RunAndWait(L"notepad.exe", L"", false);
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(started, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(launch.WaitThreadStarted());
}

// Windows refuses to create a program that asks for administrator rights (Wine never does):
// these services answer as Windows would and count the shell starts.
int shellStarts = 0;
DWORD ElevationRequired(const wchar_t*, wchar_t*, const wchar_t*, HANDLE*) {
  return ERROR_ELEVATION_REQUIRED;
}
DWORD CountedShellStart(const wchar_t* path, const wchar_t* parameters, const wchar_t* folder,
                        HANDLE* process) {
  ++shellStarts;
  return SystemLaunchServices().ShellStartProgram(path, parameters, folder, process);
}

TEST(RunAndWait, AProgramThatNeedsElevationStartsThroughTheShellAndIsAwaited) {
  testing::ProbeFolder temp;
  testing::ProbeHold hold;
  const std::wstring folder = temp / L"pasta com espa\u00E7os";
  const std::wstring program = PlaceProbe(folder, L"setup.exe");
  LaunchServices services = SystemLaunchServices();
  services.CreateProgramProcess = ElevationRequired;
  services.ShellStartProgram = CountedShellStart;
  shellStarts = 0;
  ProgramLaunch launch(services);
  ASSERT_EQ(launch.RunAndWait(program, L"", true), -1);
  EXPECT_EQ(shellStarts, 1);
  // The shell's start is the same program in its own folder, and its wait the same wait.
  const auto [commandLine, currentFolder] = ProbeReport(folder);
  EXPECT_NE(commandLine.find(program), std::wstring::npos) << win::WideToUtf8(commandLine);
  EXPECT_EQ(currentFolder, folder);
  EXPECT_TRUE(launch.WaitThreadStarted());
  EXPECT_FALSE(launch.WaitEnded);
  hold.Release();
  ASSERT_TRUE(PumpUntil([&] { return launch.WaitEnded; }));
  EXPECT_FALSE(launch.WaitAborted);
}

// The shell's answer is the start's: a refused prompt, or a program that is not there.
TEST(RunAndWait, AFailedShellStartGivesTheShellsCode) {
  testing::ProbeFolder temp;
  LaunchServices services = SystemLaunchServices();
  services.CreateProgramProcess = ElevationRequired;
  services.ShellStartProgram = [](const wchar_t*, const wchar_t*, const wchar_t*, HANDLE*) {
    return DWORD(ERROR_CANCELLED);
  };
  ProgramLaunch refused(services);
  EXPECT_EQ(refused.RunAndWait(temp / L"setup.exe", L"", true), ERROR_CANCELLED);
  EXPECT_FALSE(refused.WaitThreadStarted());
  services.ShellStartProgram = CountedShellStart;
  ProgramLaunch missing(services);
  EXPECT_EQ(missing.RunAndWait(temp / L"nada.exe", L"", true), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(missing.WaitThreadStarted());
}

TEST(RunPackagedProgram, NothingToStartEndsTheProgram) {
  ProgramLaunch launch;
  EXPECT_EQ(RunPackagedProgram({L"C:\\x", L"", true, true}, launch, {}).end, LaunchEnd::EndProgram);
  // Here a name is given and the third field is false; the call above has the flag set and no
  // name. Either one is enough to skip the start.
  EXPECT_EQ(RunPackagedProgram({L"C:\\x", L"setup.exe", false, true}, launch, {}).end,
            LaunchEnd::EndProgram);
  EXPECT_FALSE(launch.WaitThreadStarted());
}

TEST(RunPackagedProgram, MissingProgramReportsNotFoundWithTheFullPath) {
  testing::ProbeFolder temp;
  ProgramLaunch launch;
  const LaunchOutcome outcome =
      RunPackagedProgram({temp.Path(), L"setup.exe", true, true}, launch, {});
  EXPECT_EQ(outcome.end, LaunchEnd::StartFailed);
  EXPECT_EQ(outcome.errorCode, ERROR_FILE_NOT_FOUND);
  // The full path is filled in on failure too, so the caller can name the missing program.
  EXPECT_EQ(outcome.programPath, temp / L"setup.exe");
  EXPECT_FALSE(launch.WaitThreadStarted());
}

TEST(RunPackagedProgram, NamesThatLeaveTheExtractedTreeAreRefused) {
  testing::ProbeFolder temp;
  // The probe is placed one level above the root, so L"..\\fora.exe" names a program that exists.
  // If the name were not refused it would start, instead of failing as not found.
  PlaceProbe(temp.Path(), L"fora.exe");
  const std::wstring root = temp / L"destino";
  CreateDirectoryW(root.c_str(), nullptr);
  // In order: two climbs through parent folders, a path from the drive's root, a full drive path,
  // a drive-relative path, a file stream and a folder without a file name.
  for (const wchar_t* name : {L"..\\fora.exe", L"sub\\..\\..\\fora.exe", L"\\fora.exe",
                              L"C:\\fora.exe", L"C:fora.exe", L"setup.exe:stream", L"sub\\"}) {
    ProgramLaunch launch;
    const LaunchOutcome outcome = RunPackagedProgram({root, name, true, true}, launch, {});
    EXPECT_EQ(outcome.end, LaunchEnd::NameRefused) << name;
    // The reported path is the plain joining of root and name, not a resolved one, so
    // L"\\fora.exe" shows two backslashes in a row.
    EXPECT_EQ(outcome.programPath, root + L"\\" + name);
    EXPECT_FALSE(launch.WaitThreadStarted());
  }
  // A backslash inside the name is allowed as long as the path stays below the root.
  EXPECT_TRUE(IsSafeLaunchName(L"instalador\\setup.exe"));
  EXPECT_TRUE(IsSafeLaunchName(L"setup.exe"));
}

TEST(RunPackagedProgram, WithoutWaitTheProgramRunsOnAndTheStubEnds) {
  testing::ProbeFolder temp;
  testing::ProbeHold hold;
  PlaceProbe(temp / L"sub", L"setup.exe");
  ProgramLaunch launch;
  EXPECT_EQ(
      RunPackagedProgram({temp.Path() + L"\\", L"sub\\setup.exe", true, false}, launch, {}).end,
      LaunchEnd::EndProgram);
  // The current folder is that of the program, temp\sub, and not the extraction root passed in the
  // first field, whose trailing backslash must not upset the joining.
  EXPECT_EQ(ProbeReport(temp / L"sub").second, temp / L"sub");
  // Windows cannot delete the file of a running program, so the probe is let go and its end pumped
  // for before temp is destroyed. Whether WaitEnded arrives is not checked.
  hold.Release();
  PumpUntil([&] { return launch.WaitEnded; });
}

TEST(RunPackagedProgram, WaitsUntilTheProgramEndsThenAsksToClose) {
  testing::ProbeFolder temp;
  testing::ProbeHold hold;
  PlaceProbe(temp.Path(), L"setup.exe");
  ProgramLaunch launch;
  // The loop keeps handling messages while it waits: a timer's steps run inside it.
  int ticks = 0;
  // Ticks 1 and 2 return false to go on; tick 3 releases the probe and returns true to finish. If
  // the wait blocked the message loop, no tick would come and the probe would stay held.
  testing::TimerSteps step([&] {
    if (++ticks < 3) return false;
    hold.Release();
    return true;
  });
  // The last argument is asked whether to leave the wait; answering false keeps it going until the
  // program ends.
  const LaunchEnd end =
      RunPackagedProgram({temp.Path(), L"setup.exe", true, true}, launch, [] { return false; }).end;
  EXPECT_EQ(end, LaunchEnd::CloseAfterProgram);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(launch.WaitEnded);
  EXPECT_FALSE(launch.WaitAborted);
}

TEST(RunPackagedProgram, ALeftWaitLeavesTheProgramRunning) {
  testing::ProbeFolder temp;
  testing::ProbeHold hold;
  PlaceProbe(temp.Path(), L"setup.exe");
  ProgramLaunch launch;
  // Answering true leaves the wait while the hold still keeps the probe alive, so WaitEnded cannot
  // be true yet.
  EXPECT_EQ(
      RunPackagedProgram({temp.Path(), L"setup.exe", true, true}, launch, [] { return true; }).end,
      LaunchEnd::WaitLeft);
  EXPECT_FALSE(launch.WaitEnded);
  // The window's destruction ends the wait through the abort event.
  launch.SignalAbort();
  ASSERT_TRUE(PumpUntil([&] { return launch.WaitEnded; }));
  EXPECT_TRUE(launch.WaitAborted);
}

// A wait that cannot be set up, or that fails, tells nothing about the program, which runs
// on: it must not pass for the program's end (that would offer to delete its files).
TEST(RunPackagedProgram, AWaitThatFailsCountsAsStillRunning) {
  struct Fault {
    const char* what;
    LaunchServices services;
  };
  LaunchServices noEvent = SystemLaunchServices();
  noEvent.CreateAbortEvent = [] { return HANDLE(nullptr); };
  LaunchServices noThread = SystemLaunchServices();
  noThread.StartThread = [](win::WorkerThread&) {
    throw win::Win32Error("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  };
  LaunchServices failingWait = SystemLaunchServices();
  failingWait.WaitForAny = [](DWORD, const HANDLE*) { return WAIT_FAILED; };
  // A real wait on a handle that is no handle at all.
  LaunchServices badHandle = SystemLaunchServices();
  badHandle.WaitForAny = [](DWORD count, const HANDLE*) {
    const HANDLE none[2] = {nullptr, nullptr};
    return WaitForMultipleObjects(count, none, FALSE, INFINITE);
  };
  // The shell may start a program and give no handle to it.
  LaunchServices noProcess = SystemLaunchServices();
  noProcess.CreateProgramProcess = ElevationRequired;
  noProcess.ShellStartProgram = [](const wchar_t* path, const wchar_t* parameters,
                                   const wchar_t* folder, HANDLE* process) {
    const DWORD error = SystemLaunchServices().ShellStartProgram(path, parameters, folder, process);
    win::UniqueKernelHandle dropped(*process);
    *process = nullptr;
    return error;
  };
  const Fault faults[] = {{"event", noEvent},
                          {"thread", noThread},
                          {"wait", failingWait},
                          {"handle", badHandle},
                          {"no process", noProcess}};
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    testing::ProbeFolder temp;
    testing::ProbeHold hold;
    PlaceProbe(temp.Path(), L"setup.exe");
    ProgramLaunch launch(fault.services);
    const LaunchOutcome outcome =
        RunPackagedProgram({temp.Path(), L"setup.exe", true, true}, launch, [] { return false; });
    EXPECT_EQ(outcome.end, LaunchEnd::WaitLost);
    EXPECT_TRUE(launch.WaitLost);
    EXPECT_FALSE(launch.WaitEnded);
    EXPECT_FALSE(launch.ProgramFinished);
    // The program did start, and still runs.
    EXPECT_FALSE(ProbeReport(temp.Path()).first.empty());
    hold.Release();
  }
}

}  // namespace
}  // namespace quillspan
