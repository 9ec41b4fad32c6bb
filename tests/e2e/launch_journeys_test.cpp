// Journeys after a successful extraction: the packaged program started with and without a
// wait, the close protocol (messages 34 and 35), the removal and its summary window, and a
// program that is not there.
#include "journey_support.h"
#include "support/probe_report.h"
#include "ui/removal_summary.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

using test::Exists;

const wchar_t kTitle[] = L"Instalador de Teste";

PackOptions Options(bool wait) {
  PackOptions options;
  options.title = kTitle;
  options.run = L"setup.exe";
  options.wait = wait;
  return options;
}

class LaunchJourney : public Journey {
 protected:
  // A package whose setup.exe is the probe, extracted to destination up to message 33.
  void ExtractProgramPackage(StubRun& run) {
    ASSERT_TRUE(run.Main());
    ExtractTo(run, destination);
    ASSERT_TRUE(run.Expect(12, destination, IDYES));
    ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  }
  std::wstring ProgramPackage(bool wait) {
    return PackTree(
        {{L"setup.exe", ProbeBytes()}, {L"leia.txt", "leia"}, {L"docs\\manual.txt", "manual"}},
        Options(wait));
  }
  // The probe reports outside the extracted tree, which the removal should leave empty.
  void SetUp() override { SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", report.c_str()); }
  // The probe has started and written its report.
  bool ProgramStarted() { return !testing::ReadProbeReport(report).first.empty(); }
  void TearDown() override {
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", nullptr);
    // Let a probe that is still held end before the temporary folder goes.
    hold.Release();
    testing::RemoveWhenProbesEnd(temp.Path());
  }
  std::wstring destination = temp / L"instalar aqui";
  std::wstring report = temp / L"probe-out.txt";
  testing::ProbeHold hold;
};

TEST_F(LaunchJourney, WithoutWaitTheStubEndsAndTheProgramRunsOn) {
  StubRun run(ProgramPackage(false));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  EXPECT_TRUE(run.WaitForExit());
  ASSERT_TRUE(ProgramStarted());
  // The probe is still held, running in its own folder; nothing was removed.
  const auto [commandLine, currentFolder] = testing::ReadProbeReport(report);
  EXPECT_EQ(commandLine, L"\"" + destination + L"\\setup.exe\" ");
  EXPECT_EQ(currentFolder, destination);
  EXPECT_TRUE(Exists(destination + L"\\docs\\manual.txt"));
}

TEST_F(LaunchJourney, WaitThenYesRemovesTheExtractedFiles) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  // While waiting the window stays up; only closing is offered.
  EXPECT_TRUE(run.Running());
  EXPECT_FALSE(IsWindowEnabled(Control(run, MainWindow::kExtractButton)));
  EXPECT_TRUE(IsWindowEnabled(Control(run, MainWindow::kCancelButton)));
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDYES));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_FALSE(Exists(destination));
}

// Most setups' manifests ask for administrator rights. Windows then refuses CreateProcessW and
// the stub goes through the shell's consent prompt (tests/launch and tests/ui give those
// answers); Wine elevates silently, so here the manifest must simply break nothing.
TEST_F(LaunchJourney, ASetupThatAsksForAdministratorRightsStartsAndIsAwaited) {
  StubRun run(PackTree({{L"setup.exe", AdminProbeBytes()}, {L"leia.txt", "leia"}}, Options(true)));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  EXPECT_EQ(testing::ReadProbeReport(report).second, destination);
  EXPECT_TRUE(run.Running());
  EXPECT_FALSE(IsWindowEnabled(Control(run, MainWindow::kExtractButton)));
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDYES));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_FALSE(Exists(destination));
}

TEST_F(LaunchJourney, WaitThenNoKeepsTheFiles) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDNO));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_TRUE(Exists(destination + L"\\leia.txt"));
  EXPECT_TRUE(Exists(destination + L"\\docs\\manual.txt"));
}

TEST_F(LaunchJourney, CancelKeepsTheWindowAndTheNextCloseAsksAgain) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDCANCEL));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.Running());
  Click(run.Main(), MainWindow::kCancelButton);
  ASSERT_TRUE(run.Expect(35, kTitle, IDNO));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_TRUE(Exists(destination + L"\\leia.txt"));
}

TEST_F(LaunchJourney, ClosingDuringTheWaitAsks34AndNoKeepsWaiting) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  PostMessageW(run.Main(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(run.Expect(34, L"", IDNO));
  Click(run.Main(), MainWindow::kCancelButton);
  ASSERT_TRUE(run.Expect(34, L"", IDNO));
  EXPECT_TRUE(run.Running());
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDYES));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_FALSE(Exists(destination));
}

TEST_F(LaunchJourney, ClosingDuringTheWaitWithYesLeavesProgramAndFiles) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  PostMessageW(run.Main(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(run.Expect(34, L"", IDYES));
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_TRUE(Exists(destination + L"\\leia.txt"));
  EXPECT_TRUE(Exists(destination + L"\\setup.exe"));
}

TEST_F(LaunchJourney, AMissingProgramIsReportedAndTheWindowStays) {
  const std::wstring package = temp / L"sem-programa.exe";
  AssembleWithMissingProgram(package, "Instalador de Teste", "naoexiste.exe",
                             {L"leia.txt", "leia"});
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  ASSERT_TRUE(run.Expect(19, destination + L"\\naoexiste.exe", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  // Nothing was started, so closing asks nothing.
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_TRUE(Exists(destination + L"\\leia.txt"));
}

TEST_F(LaunchJourney, TheSummaryListsWhatCouldNotBeRemoved) {
  StubRun run(ProgramPackage(true));
  ASSERT_NO_FATAL_FAILURE(ExtractProgramPackage(run));
  ASSERT_TRUE(ProgramStarted());
  // Held open without delete sharing, as another program would.
  const std::wstring held = destination + L"\\docs\\manual.txt";
  win::UniqueFile open(CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(open);
  hold.Release();
  ASSERT_TRUE(run.Expect(35, kTitle, IDYES));
  HWND summary = run.WaitForWindow(L"TfmSumary");
  ASSERT_TRUE(summary);
  EXPECT_EQ(TextOf(summary), Utf8("Sumário de impossibilidades"));
  EXPECT_EQ(TextOf(GetDlgItem(summary, RemovalSummary::kLinesMemo)),
            Utf8("Arquivos que não puderam ser apagados:\r\n    ") + held +
                Utf8("\r\nPastas que não puderam apagadas:\r\n    ") + destination +
                L"\\docs\r\n    " + destination);
  Shot(summary, L"summary_window_e2e");
  Click(summary, RemovalSummary::kOkButton);
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_FALSE(Exists(destination + L"\\leia.txt"));
  EXPECT_TRUE(Exists(held));
}

}  // namespace
}  // namespace quillspan::e2e
