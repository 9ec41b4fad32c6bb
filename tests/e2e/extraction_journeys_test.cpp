// Journeys through the main window, the overwrite prompt and the progress window of a
// real package: start-up, a full extraction, overwrite choices, cancels and a failed file.
#include "journey_support.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "win/file_system.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

using test::Exists;

// The title has a letter outside ASCII, so the package's ANSI text is decoded on the way.
const wchar_t kTitle[] = L"Pacote de Demonstra\u00E7\u00E3o";

PackOptions Options(const std::wstring& run = L"", bool wait = false, int level = 9) {
  PackOptions options;
  options.title = kTitle;
  options.run = run;
  options.wait = wait;
  options.level = level;
  return options;
}

// The free space figure of the drive label, in MB.
double ShownMegabytes(const std::wstring& label) {
  std::wstring digits;
  for (wchar_t c : label) {
    if (c >= L'0' && c <= L'9') digits += c;
    if (c == L',') digits += L'.';  // the Brazilian decimal mark; '.' groups thousands
  }
  return _wtof(digits.c_str());
}

class ExtractionJourney : public Journey {};

TEST_F(ExtractionJourney, StartUpShowsTitleSpaceAndTheTemporaryFolder) {
  // 3,000,000 bytes: 2,9 MB with the Brazilian decimal comma.
  const std::wstring package = PackTree({{L"setup.exe", std::string(1000000, 's')},
                                         {L"dados\\grande.bin", std::string(2000000, 'd')}},
                                        Options(L"setup.exe", true));
  StubRun run(package);
  HWND main = run.Main();
  ASSERT_TRUE(main);
  EXPECT_EQ(TextOf(main), L"Auto-Descompressor - Velmorand");
  EXPECT_EQ(TextOf(GetWindow(main, GW_OWNER)), L"Quillspan - Velmorand");
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 412);
  EXPECT_EQ(client.bottom, 409);
  const LONG style = GetWindowLongW(main, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));

  EXPECT_EQ(TextOf(Control(run, MainWindow::kTitleLabel)),
            std::wstring(L"Quero extrair \" ") + kTitle + L"\"");
  EXPECT_EQ(TextOf(Control(run, MainWindow::kRequiredSpaceLabel)),
            Utf8("Espaço mínimo requerido: 2,9 MB"));
  const std::wstring driveLabel = TextOf(Control(run, MainWindow::kFreeSpaceLabel));
  EXPECT_EQ(driveLabel.rfind(Utf8("Espaço disponível no HD selecionado: "), 0), 0u);
  ULARGE_INTEGER freeBytes{};
  GetDiskFreeSpaceExW(L"C:\\", &freeBytes, nullptr, nullptr);
  EXPECT_NEAR(ShownMegabytes(driveLabel), freeBytes.QuadPart / 1048576.0, 200.0);
  EXPECT_EQ(driveLabel.substr(driveLabel.size() - 5, 2),
            L"," + driveLabel.substr(driveLabel.size() - 4, 1));

  wchar_t tempPath[MAX_PATH];
  GetTempPathW(MAX_PATH, tempPath);
  // Packed without --default-folder: the folder named after the title.
  EXPECT_EQ(TextOf(Control(run, MainWindow::kSelectionEdit)),
            std::wstring(tempPath) + kTitle + L"\\");
  HWND execute = Control(run, MainWindow::kRunProgramCheck);
  EXPECT_TRUE(IsWindowVisible(execute));
  EXPECT_EQ(SendMessageW(execute, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(TextOf(execute), Utf8("E&xecutar o arquivo de instalação após a descompressão."));

  const struct {
    int id, left, top, width, height;
  } places[] = {
      {MainWindow::kTitleLabel, 8, 4, -1, -1},
      {MainWindow::kFolderPrompt, 8, 24, 105, 13},
      {MainWindow::kFolderTree, 8, 40, 393, 215},
      {MainWindow::kRequiredSpaceLabel, 12, 260, -1, -1},
      {MainWindow::kFreeSpaceLabel, 12, 278, -1, -1},
      {MainWindow::kSelectionCaption, 6, 298, 142, 13},
      {MainWindow::kSelectionEdit, 6, 314, 395, 21},
      {MainWindow::kRunProgramCheck, 6, 342, 347, 17},
      {MainWindow::kButtonStrip, 0, 366, 412, -1},
      {MainWindow::kBrandLabel, 8, 374, 215, 13},
      {MainWindow::kExtractButton, 240, 376, 75, 25},
      {MainWindow::kCancelButton, 328, 376, 75, 25},
  };
  for (const auto& p : places) {
    const RECT r = PlaceOf(Control(run, p.id));
    EXPECT_EQ(r.left, p.left) << p.id;
    EXPECT_EQ(r.top, p.top) << p.id;
    // A label is as designed or, when this font needs more room for its text, wider.
    wchar_t kind[16] = L"";
    GetClassNameW(Control(run, p.id), kind, 16);
    const bool label = lstrcmpiW(kind, L"Static") == 0;
    if (p.width >= 0) {
      if (label) {
        EXPECT_GE(r.right - r.left, p.width) << p.id;
      } else {
        EXPECT_EQ(r.right - r.left, p.width) << p.id;
      }
    }
    if (p.height >= 0) {
      EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
    }
  }
  EXPECT_EQ(TextOf(Control(run, MainWindow::kExtractButton)), L"&Extrair!");
  EXPECT_EQ(TextOf(Control(run, MainWindow::kCancelButton)), L"&Cancelar");
  Shot(main, L"main_window");

  // Nothing was started: closing asks nothing.
  Click(main, MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(ExtractionJourney, FullExtractionConfirmsCreatesAndSucceeds) {
  const std::vector<TreeFile> files = {{L"leia-me.txt", "Leia-me\r\n"},
                                       {L"docs\\manual.txt", std::string(70000, 'm')},
                                       {L"docs\\fotos\\vazia.txt", ""}};
  const std::wstring package = PackTree(files, Options());
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  // Without a drive the text takes the tree's drive, and message 1 asks for confirmation.
  const std::wstring typed = (temp / L"novo\\pasta").substr(2);
  const std::wstring resolved = L"c:" + typed;
  ExtractTo(run, typed);
  ASSERT_TRUE(run.Expect(1, L"", IDYES));
  EXPECT_EQ(TextOf(Control(run, MainWindow::kSelectionEdit)), resolved);
  ASSERT_TRUE(run.Expect(12, resolved, IDYES));
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  // No program named: the stub ends after the success message.
  EXPECT_TRUE(run.WaitForExit());
  for (const TreeFile& f : files) {
    ExpectExtracted(temp / (L"novo\\pasta\\" + f.path), temp / (L"pacote-origem\\" + f.path));
  }
}

TEST_F(ExtractionJourney, OverwriteChoicesCarryAcrossFolders) {
  const std::wstring package = PackTree({{L"a.txt", "novo a"},
                                         {L"b.txt", "novo b"},
                                         {L"c.txt", "novo c"},
                                         {L"sub\\d.txt", "novo d"},
                                         {L"sub\\e.txt", "novo e"},
                                         {L"sub\\f.txt", "novo f"},
                                         {L"sub2\\g.txt", "novo g"}},
                                        Options());
  const std::wstring destination = temp / L"destino";
  MakeTree(destination,
           {{L"a.txt", "velho a"},
            {L"b.txt", "velho b"},
            {L"c.txt", "velho c"},
            {L"sub\\d.txt", "velho d"},
            {L"sub\\e.txt", "velho e"},
            {L"sub2\\g.txt", "velho g"}},
           FileAge::Old);
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(5, destination, IDYES));

  // The first existing file of the root: "Sim para todos nesta pasta".
  HWND prompt = run.WaitForWindow(L"TfmToAll");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(TextOf(prompt), L"Sobrescrever?");
  const std::wstring oldLine = TextOf(GetDlgItem(prompt, OverwritePrompt::kOldFileLine));
  EXPECT_EQ(oldLine.rfind(destination + L"\\a.txt  ", 0), 0u);
  EXPECT_EQ(oldLine.substr(oldLine.size() - 19),
            win::FormatDosDateTime(*win::LastWriteDosTime(destination + L"\\a.txt")));
  const std::wstring newLine = TextOf(GetDlgItem(prompt, OverwritePrompt::kNewFileLine));
  EXPECT_EQ(newLine.rfind(L"a.txt  ", 0), 0u);
  EXPECT_EQ(newLine.substr(7),
            win::FormatDosDateTime(*win::LastWriteDosTime(temp / L"pacote-origem\\a.txt")));
  // The progress window already shows the file in question.
  HWND progress = run.FindWindowOfClass(L"TfmZStatus");
  ASSERT_TRUE(progress);
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kFileLine)), L"a.txt");
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kFolderLine)), destination + L"\\");
  Shot(prompt, L"overwrite_prompt_e2e");
  // With the prompt moved aside, the progress window shows what it has painted behind it.
  SetWindowPos(prompt, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Shot(progress, L"progress_window_at_prompt");
  SendMessageW(GetDlgItem(prompt, OverwritePrompt::kChoiceList), CB_SETCURSEL, 2, 0);
  Click(prompt, OverwritePrompt::kConfirmButton);

  // The next folder asks again: "Não até o fim" keeps every existing file from here on.
  WaitUntil([&] { return !IsWindow(prompt); });
  prompt = run.WaitForWindow(L"TfmToAll");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kOldFileLine))
                .rfind(destination + L"\\sub\\d.txt  ", 0),
            0u);
  SendMessageW(GetDlgItem(prompt, OverwritePrompt::kChoiceList), CB_SETCURSEL, 5, 0);
  Click(prompt, OverwritePrompt::kConfirmButton);

  ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(destination + L"\\a.txt", "novo a");
  ExpectContent(destination + L"\\b.txt", "novo b");
  ExpectContent(destination + L"\\c.txt", "novo c");
  ExpectContent(destination + L"\\sub\\d.txt", "velho d");
  ExpectContent(destination + L"\\sub\\e.txt", "velho e");
  ExpectContent(destination + L"\\sub\\f.txt", "novo f");
  ExpectContent(destination + L"\\sub2\\g.txt", "velho g");
}

TEST_F(ExtractionJourney, CancelInTheMiddleOfALargeFileRemovesWhatWasExtracted) {
  // Hardly compressible, so the body takes hundreds of payload refills.
  const std::wstring package = PackTree({{L"antes.txt", "primeiro"},
                                         {L"grande.bin", NoiseBytes(64 << 20, 7)},
                                         {L"depois.txt", "depois"},
                                         {L"sub\\x.txt", "x"}},
                                        Options(L"", false, 1));
  const std::wstring destination = temp / L"cancelado";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  HWND progress = run.WaitForWindow(L"TfmZStatus");
  ASSERT_TRUE(progress);
  const std::wstring big = destination + L"\\grande.bin";
  ASSERT_TRUE(WaitUntilWritten(big, 1 << 20));
  {
    // The body now passes faster than a look at it: the package is held still while it is
    // looked at, and let go on in small steps until its window has caught up with it.
    std::optional<HeldStill> held;
    ASSERT_TRUE(WaitUntil([&] {
      held.reset();
      held.emplace(run);
      return StoredTextOf(GetDlgItem(progress, ProgressWindow::kFileLine)) == L"grande.bin";
    }));
    Shot(progress, L"progress_window_e2e");
    EXPECT_EQ(StoredTextOf(progress), Utf8("Andamento da Descompressão"));
    EXPECT_FALSE(IsWindowEnabled(Control(run, MainWindow::kExtractButton)));
    EXPECT_FALSE(IsWindowEnabled(Control(run, MainWindow::kSelectionEdit)));
    // While the run works, a close and a second extraction are kept out: they come before
    // the cancel, and nothing but the stop path follows.
    PostMessageW(run.Main(), WM_CLOSE, 0, 0);
    Click(run.Main(), MainWindow::kCancelButton);
    Click(run.Main(), MainWindow::kExtractButton);
    Click(progress, ProgressWindow::kCancelButton);
  }

  // The stop path removes what the run wrote and the level it created; no message 33.
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  EXPECT_FALSE(run.FindWindowOfClass(L"TfmZStatus"));
  EXPECT_FALSE(Exists(big));
  EXPECT_FALSE(Exists(destination));
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(ExtractionJourney, CancelProcessAtThePromptStopsTheRun) {
  const std::wstring package =
      PackTree({{L"a.txt", "novo a"}, {L"b.txt", "novo b"}, {L"c.txt", "novo c"}}, Options());
  const std::wstring destination = temp / L"destino";
  MakeTree(destination, {{L"b.txt", "velho b"}}, FileAge::Old);
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(5, destination, IDYES));
  HWND prompt = run.WaitForWindow(L"TfmToAll");
  ASSERT_TRUE(prompt);
  SendMessageW(GetDlgItem(prompt, OverwritePrompt::kChoiceList), CB_SETCURSEL, 6, 0);
  Click(prompt, OverwritePrompt::kConfirmButton);
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  // a.txt was written and removed again; b.txt is the user's own and stays untouched.
  EXPECT_FALSE(Exists(destination + L"\\a.txt"));
  EXPECT_FALSE(Exists(destination + L"\\c.txt"));
  ExpectContent(destination + L"\\b.txt", "velho b");

  // The next press extracts normally.
  Click(run.Main(), MainWindow::kExtractButton);
  ASSERT_TRUE(run.Expect(5, destination, IDYES));
  prompt = run.WaitForWindow(L"TfmToAll");
  ASSERT_TRUE(prompt);
  Click(prompt, OverwritePrompt::kConfirmButton);  // "Sim"
  ASSERT_TRUE(run.Expect(33, kTitle, IDOK));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(destination + L"\\b.txt", "novo b");
  ExpectContent(destination + L"\\c.txt", "novo c");
}

TEST_F(ExtractionJourney, AFailedFileIsReportedAndTheRunGoesOnWithoutSuccess) {
  const std::wstring package =
      PackTree({{L"a.exe", "a"}, {L"b.txt", "b"}, {L"c.txt", "c"}}, Options(L"a.exe"));
  const std::wstring destination = temp / L"destino";
  // A folder where a file should go: no prompt, the write fails.
  MakeTree(destination, {{L"b.txt\\dentro.txt", "x"}});
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(5, destination, IDYES));
  ASSERT_TRUE(run.Expect(15, destination + L"\\b.txt", IDOK));
  // The folder is incomplete: no success, nothing started; the window stays for the user.
  ASSERT_TRUE(run.Expect(14, L"", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  EXPECT_TRUE(run.Running());
  ExpectContent(destination + L"\\a.exe", "a");
  ExpectContent(destination + L"\\c.txt", "c");
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(ExtractionJourney, ADamagedPayloadIsToldOnceAndWhatWasWrittenIsRemoved) {
  const std::wstring package = temp / L"danificado.exe";
  AssembleWithCutPayload(
      package, "Pacote danificado",
      {{L"a.txt", "primeiro"}, {L"grande.bin", NoiseBytes(300000, 3)}, {L"c.txt", "depois"}}, 0.5);
  const std::wstring destination = temp / L"destino";
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  ASSERT_TRUE(run.Expect(15, destination + L"\\grande.bin", IDOK));
  ASSERT_TRUE(run.Expect(14, L"", IDOK));
  ASSERT_TRUE(WaitForIdle(run));
  EXPECT_TRUE(run.NoMessageBoxFor(500));
  EXPECT_FALSE(run.FindWindowOfClass(L"TfmZStatus"));
  // The run made the destination and wrote a.txt: all of it is gone again.
  EXPECT_FALSE(Exists(destination));
  Click(run.Main(), MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(ExtractionJourney, APackageWithoutProgramHidesTheCheckBox) {
  const std::wstring package = PackTree({{L"a.txt", "a"}}, Options());
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  EXPECT_FALSE(IsWindowVisible(Control(run, MainWindow::kRunProgramCheck)));
  EXPECT_TRUE(IsWindowVisible(Control(run, MainWindow::kSelectionEdit)));
  EXPECT_TRUE(IsWindowEnabled(Control(run, MainWindow::kExtractButton)));
  PostMessageW(run.Main(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(run.WaitForExit());
}

TEST_F(ExtractionJourney, AnUnreadableHeaderIsReportedAndNothingCanBeExtracted) {
  // The stub with a trailer that points far past the end of the file.
  const std::wstring bare = temp / L"cortado.exe";
  test::WriteFileBytes(bare, test::ReadFileBytes(StubPath()) + std::string("\x00\xFF\xFF\x7F", 4));
  StubRun run(bare);
  ASSERT_TRUE(run.Expect(6, bare, IDOK));
  HWND main = run.Main();
  ASSERT_TRUE(main);
  EXPECT_FALSE(IsWindowEnabled(Control(run, MainWindow::kExtractButton)));
  EXPECT_TRUE(IsWindowEnabled(Control(run, MainWindow::kCancelButton)));
  Click(main, MainWindow::kCancelButton);
  EXPECT_TRUE(run.WaitForExit());
}

}  // namespace
}  // namespace quillspan::e2e
