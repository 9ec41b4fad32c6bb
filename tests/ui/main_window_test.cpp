// The main window in this process, over a package file made here: its start-up texts, its
// fixed size and grey Move and Size, and a mouse choice in the folder tree.
#include "ui/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <deque>
#include <optional>
#include <vector>

#include "dirtree/folder_tree.h"
#include "package/package_writer.h"
#include "support/modal_driver.h"
#include "support/probe_report.h"
#include "test_folder.h"
#include "ui/message_catalogue.h"
#include "win/dpi.h"
#include "win/file_system.h"
#include "win/font.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan {
namespace {

using testing::TextOf;

class MainWindowTest : public ::testing::Test {
 protected:
  // A package with no files whose header names program and needs requiredBytes.
  std::wstring MakePackage(const std::string& program, std::int32_t requiredBytes,
                           const std::string& defaultFolder = {},
                           const std::string& title = "Pacote de T\xEDtulo") {
    StoredHeader header;
    header.RequiredBytes = requiredBytes;
    header.Program = program;
    header.DefaultFolder = defaultFolder;
    header.Title = title;  // ANSI, code page 1252
    const std::wstring path = folder / L"pacote.exe";
    test::WriteFileBytes(path, AssemblePackage("MZ", header, "", Compress("")));
    return path;
  }
  // A package whose one file, setup.exe, is the launch probe, started and awaited.
  std::wstring MakeProbePackage() {
    const std::string probe = test::ReadFileBytes(testing::ProgramFolder() + L"launch_probe.exe");
    StoredHeader header;
    header.RequiredBytes = static_cast<std::int32_t>(probe.size());
    header.Program = "setup.exe";
    header.WaitForProgram = 1;
    header.Title = "Instalador";
    const std::wstring path = folder / L"instalador.exe";
    test::WriteFileBytes(
        path, AssemblePackage("MZ", header,
                              EncodeFileRecord("setup.exe", static_cast<std::int32_t>(probe.size()),
                                               0x586568E4),
                              Compress(probe)));
    return path;
  }
  HWND Control(int id) const { return GetDlgItem(window->Handle(), id); }
  void Open(const std::string& program = "setup.exe", std::int32_t requiredBytes = 39363421,
            const std::string& defaultFolder = {},
            const std::string& title = "Pacote de T\xEDtulo") {
    window =
        std::make_unique<MainWindow>(MakePackage(program, requiredBytes, defaultFolder, title));
    window->Create(nullptr);
  }

  // Declared before window, so it is destroyed after it: the package is no longer used by the
  // window when its folder is removed.
  test::TestFolder folder;
  std::unique_ptr<MainWindow> window;
};

// The control's own visibility; the window is not shown in most of these tests.
bool Shown(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

// The free space label shows the folder's free megabytes. Other programs write to the disk
// meanwhile, so the figure is compared to within a few hundred megabytes.
void ExpectFreeSpaceOf(HWND label, const std::wstring& folder) {
  const std::wstring text = TextOf(label);
  const std::wstring prefix = L"Espa\u00E7o dispon\u00EDvel no HD selecionado: ";
  ASSERT_TRUE(text.starts_with(prefix) && text.ends_with(L" MB")) << win::WideToUtf8(text);
  std::wstring number = text.substr(prefix.size(), text.size() - prefix.size() - 3);
  std::erase(number, L'.');  // thousands
  std::replace(number.begin(), number.end(), L',', L'.');
  const auto free = win::FolderFreeBytes(folder);
  EXPECT_NEAR(std::wcstod(number.c_str(), nullptr), free && *free > 0 ? *free / 1048576.0 : 0.0,
              512.0)
      << win::WideToUtf8(text) << " for " << win::WideToUtf8(folder);
}

TEST_F(MainWindowTest, StartUpShowsTheHeaderAndProposesTheTemporaryFolder) {
  Open();
  EXPECT_EQ(TextOf(window->Handle()), L"Auto-Descompressor - Velmorand");
  EXPECT_EQ(testing::FontHeightOf(window->Handle()), -11);
  // The tree shares the window's font, as every control does.
  EXPECT_EQ(SendMessageW(Control(MainWindow::kFolderTree), WM_GETFONT, 0, 0),
            SendMessageW(window->Handle(), WM_GETFONT, 0, 0));
  EXPECT_EQ(TextOf(Control(MainWindow::kTitleLabel)), L"Quero extrair \" Pacote de T\u00EDtulo\"");
  EXPECT_EQ(TextOf(Control(MainWindow::kRequiredSpaceLabel)),
            L"Espa\u00E7o m\u00EDnimo requerido: 37,5 MB");
  const std::wstring temp = win::TempFolder();
  EXPECT_EQ(TextOf(Control(MainWindow::kSelectionEdit)), temp);
  ExpectFreeSpaceOf(Control(MainWindow::kFreeSpaceLabel), temp);
  EXPECT_TRUE(Shown(Control(MainWindow::kRunProgramCheck)));
  EXPECT_TRUE(IsWindowEnabled(Control(MainWindow::kExtractButton)));
}

// Sets an environment variable for the life of the object, then restores it.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32767];
    const DWORD n = GetEnvironmentVariableW(name, old, 32767);
    if (n > 0 && n < 32767) old_ = std::wstring(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentOverride() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

std::wstring TreeSpelling(std::wstring path) {
  path[0] = towlower(path[0]);
  return path;
}

// On Windows the temporary folder lies under the hidden AppData, which the tree does not
// list, so the tree stops above it; TMP may also name it in its short form. The box still
// proposes the whole temporary folder, with the package's default folder under it.
TEST_F(MainWindowTest, TheBoxProposesTheWholeTemporaryFolderWhereverTheTreeStops) {
  const std::wstring hidden = folder / L"Oculta";
  test::MakeFolder(hidden);
  SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  const std::wstring temp = hidden + L"\\Tempor\u00E1rios do usu\u00E1rio";
  test::MakeFolder(temp);
  wchar_t shortForm[MAX_PATH];
  const DWORD shortLength = GetShortPathNameW(temp.c_str(), shortForm, MAX_PATH);
  ASSERT_TRUE(shortLength > 0 && shortLength < MAX_PATH);

  const struct {
    std::wstring tmp;
    std::string defaultFolder;  // as stored: the reader drops its first character
    std::wstring proposed;
  } cases[] = {
      {temp + L"\\", "", temp + L"\\"},
      {temp + L"\\", "\\Instalador\\", temp + L"\\Instalador\\"},
      {temp, "\\Instalador", temp + L"\\Instalador"},  // TMP without its backslash
      {std::wstring(shortForm, shortLength) + L"\\", "\\Instalador\\", temp + L"\\Instalador\\"},
      {temp + L"\\", "\\Pacote\\Vers\xE3o 2\\", temp + L"\\Pacote\\Vers\u00E3o 2\\"},
      // Default folders that would lead elsewhere are not proposed.
      {temp + L"\\", "\\..\\..\\", temp + L"\\"},
      {temp + L"\\", "\\C:\\Windows\\", temp + L"\\"},
      {temp + L"\\", "\\\\Windows\\", temp + L"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.tmp) + " | " + c.defaultFolder);
    EnvironmentOverride tmp(L"TMP", c.tmp), alsoTemp(L"TEMP", c.tmp);
    Open("setup.exe", 39363421, c.defaultFolder);
    EXPECT_EQ(TextOf(Control(MainWindow::kSelectionEdit)), c.proposed);
    EXPECT_EQ(window->ProposedDestination(), c.proposed);
    // The tree selects the deepest folder it lists on the way: the one above the hidden one.
    EXPECT_EQ(window->Tree().SelectedPath(), TreeSpelling(folder.Path()) + L"\\");
    ExpectFreeSpaceOf(Control(MainWindow::kFreeSpaceLabel), c.proposed);
  }
}

// Names are shown as they are: an '&' in them is no accelerator mark.
TEST_F(MainWindowTest, TheTitleLabelShowsAmpersandsAsTheyAre) {
  Open("setup.exe", 0, {}, "R&D");
  HWND label = Control(MainWindow::kTitleLabel);
  EXPECT_EQ(TextOf(label), L"Quero extrair \" R&D\"");
  EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX);
}

TEST_F(MainWindowTest, NoProgramHidesTheCheckBoxAndAnEmptyNameKeepsIt) {
  // The program name "nono" hides the box; an empty name does not count as having no program.
  Open("nono");
  EXPECT_FALSE(Shown(Control(MainWindow::kRunProgramCheck)));
  Open("");
  EXPECT_TRUE(Shown(Control(MainWindow::kRunProgramCheck)));
}

TEST_F(MainWindowTest, CannotBeResizedAndMoveAndSizeAreGrey) {
  Open();
  RECT r;
  GetWindowRect(window->Handle(), &r);
  // Zeroed, so the sizes checked below have to come from the window's own answer. With the least
  // and greatest size both equal to the present one, no resizing is left.
  MINMAXINFO info{};
  SendMessageW(window->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, r.right - r.left);
  EXPECT_EQ(info.ptMinTrackSize.y, r.bottom - r.top);
  EXPECT_EQ(info.ptMaxTrackSize.x, r.right - r.left);
  EXPECT_EQ(info.ptMaxTrackSize.y, r.bottom - r.top);

  // FALSE asks for the window's current menu; TRUE would put the default one back.
  HMENU menu = GetSystemMenu(window->Handle(), FALSE);
  ASSERT_TRUE(menu);
  // Tells the window that its system menu is about to open, without opening it. The items' states
  // are read only after this, and TRUE in the high word marks the menu as the system menu.
  SendMessageW(window->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
               MAKELPARAM(0, TRUE));
  EXPECT_TRUE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

// Moved to a screen of 144 pixels per inch, the window takes its designed size there (its
// fixed size lets it) and its tree follows: place, indent. Back at 96 it is as designed.
TEST_F(MainWindowTest, AChangeOfResolutionLaysTheWindowOutAgain) {
  Open();
  HWND tree = Control(MainWindow::kFolderTree);
  const LONG style = GetWindowLongW(window->Handle(), GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window->Handle(), GWL_EXSTYLE);
  for (int dpi : {144, 96}) {
    SCOPED_TRACE(dpi);
    RECT suggested;
    GetWindowRect(window->Handle(), &suggested);
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT expected{0, 0, win::ScaleToDpi(412, dpi), win::ScaleToDpi(409, dpi)};
    win::AdjustFrameForDpi(expected, style, exStyle, dpi);
    RECT now;
    GetWindowRect(window->Handle(), &now);
    EXPECT_EQ(now.right - now.left, expected.right - expected.left);
    EXPECT_EQ(now.bottom - now.top, expected.bottom - expected.top);
    const RECT place = testing::PlaceOf(tree);
    EXPECT_EQ(place.left, win::ScaleToDpi(8, dpi));
    EXPECT_EQ(place.top, win::ScaleToDpi(40, dpi));
    EXPECT_EQ(place.right - place.left, win::ScaleToDpi(393, dpi));
    EXPECT_EQ(place.bottom - place.top, win::ScaleToDpi(215, dpi));
    EXPECT_EQ(TreeView_GetIndent(tree), static_cast<UINT>(win::ScaleToDpi(19, dpi)));
    EXPECT_EQ(SendMessageW(tree, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(window->Font()));
    // And it is kept at that size again.
    MINMAXINFO info{};
    SendMessageW(window->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, now.right - now.left);
  }
  EXPECT_EQ(testing::ClientSize(window->Handle()).cx, 412);
  EXPECT_EQ(testing::ClientSize(window->Handle()).cy, 409);
}

TEST_F(MainWindowTest, AMouseChoiceInTheTreeRewritesTheBoxAndTheFreeSpace) {
  Open();
  window->Show();
  // Clear of the windows other tests may put in the middle of the screen.
  SetWindowPos(window->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  HWND tree = Control(MainWindow::kFolderTree);
  // Typing changes neither the tree's selection nor the free space.
  const std::wstring selected = window->Tree().SelectedPath();
  const std::wstring freeSpace = TextOf(Control(MainWindow::kFreeSpaceLabel));
  SetWindowTextW(Control(MainWindow::kSelectionEdit), L"Z:\\digitado");
  EXPECT_EQ(window->Tree().SelectedPath(), selected);
  EXPECT_EQ(TextOf(Control(MainWindow::kFreeSpaceLabel)), freeSpace);

  HTREEITEM parent = TreeView_GetParent(tree, TreeView_GetSelection(tree));
  ASSERT_TRUE(parent);
  TreeView_EnsureVisible(tree, parent);
  testing::PumpUntil([] { return false; }, 100);
  RECT label;
  ASSERT_TRUE(TreeView_GetItemRect(tree, parent, &label, TRUE));
  POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  ClientToScreen(tree, &at);
  SetCursorPos(at.x, at.y);
  INPUT presses[2]{};
  presses[0].type = presses[1].type = INPUT_MOUSE;
  presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, presses, sizeof(INPUT));

  std::wstring expected = win::TempFolder();
  expected[0] = towlower(expected[0]);
  expected.resize(expected.rfind(L'\\', expected.size() - 2) + 1);  // the temporary folder's parent
  EXPECT_TRUE(testing::PumpUntil([&] {
    return TextOf(Control(MainWindow::kSelectionEdit)) == expected;
  })) << win::WideToUtf8(TextOf(Control(MainWindow::kSelectionEdit)));
  ExpectFreeSpaceOf(Control(MainWindow::kFreeSpaceLabel), expected);
}

// The message boxes of this thread, answered in turn from inside whatever loop runs.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::deque<int> buttons)
      : buttons_(std::move(buttons)), step_([this] { return Step(); }) {}
  std::vector<std::wstring> seen;  // the texts of the boxes, in order

 private:
  bool Step() {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
          wchar_t kind[16] = L"";
          GetClassNameW(window, kind, 16);
          if (std::wstring(kind) != L"#32770" || !IsWindowVisible(window)) return TRUE;
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box || box == answered_ || buttons_.empty()) return buttons_.empty();
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    seen.push_back(text);
    answered_ = box;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttons_.front(), BN_CLICKED), 0);
    buttons_.pop_front();
    return false;
  }
  std::deque<int> buttons_;
  HWND answered_ = nullptr;
  testing::TimerSteps step_;
};

std::wstring MessageText(int number, const std::wstring& argument = {}) {
  return BuildMessage(number, argument).text;
}

// What each start gives, through the launch's system calls: Windows' answers, which Wine
// never gives (it elevates silently). A program that asks for administrator rights is started
// through the shell and awaited; a refused consent prompt has its own message and removes
// nothing; every other failure keeps its message.
DWORD createResult = 0;
DWORD shellResult = 0;  // 0: the real shell start
int shellStarts = 0;

TEST_F(MainWindowTest, EachStartResultGivesItsMessageAndElevationGoesThroughTheShell) {
  const std::wstring package = MakeProbePackage();
  LaunchServices services = SystemLaunchServices();
  services.CreateProgramProcess = [](const wchar_t* path, wchar_t* commandLine,
                                     const wchar_t* folder, HANDLE* process) {
    if (createResult == 0)
      return SystemLaunchServices().CreateProgramProcess(path, commandLine, folder, process);
    return createResult;
  };
  services.ShellStartProgram = [](const wchar_t* path, const wchar_t* parameters,
                                  const wchar_t* folder, HANDLE* process) {
    ++shellStarts;
    if (shellResult == 0)
      return SystemLaunchServices().ShellStartProgram(path, parameters, folder, process);
    return shellResult;
  };
  const struct {
    DWORD create, shell;
    int message;  // after message 33; 35 when the program ran and was awaited
  } cases[] = {
      {ERROR_ELEVATION_REQUIRED, 0, 35},
      {ERROR_ELEVATION_REQUIRED, ERROR_CANCELLED, 22},
      {ERROR_ELEVATION_REQUIRED, ERROR_ACCESS_DENIED, 21},
      {ERROR_FILE_NOT_FOUND, 0, 19},
      {ERROR_PATH_NOT_FOUND, 0, 19},
      {ERROR_ACCESS_DENIED, 0, 21},
      {ERROR_NOT_ENOUGH_MEMORY, 0, 18},
      {ERROR_BAD_FORMAT, 0, 20},
      {ERROR_INVALID_PARAMETER, 0, 6},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.create) + " then " + std::to_string(c.shell));
    createResult = c.create;
    shellResult = c.shell;
    shellStarts = 0;
    const std::wstring destination = folder / (L"destino" + std::to_wstring(++run));
    const std::wstring program = destination + L"\\setup.exe";
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", (destination + L"-probe.txt").c_str());
    window = std::make_unique<MainWindow>(package, services);
    window->Create(nullptr);
    window->Show();
    SetWindowTextW(Control(MainWindow::kSelectionEdit), destination.c_str());
    {
      BoxAnswers answers({IDYES, IDOK, c.message == 35 ? IDNO : IDOK});
      testing::Press(Control(MainWindow::kExtractButton));
      testing::PumpUntil([&] { return answers.seen.size() == 3; });
      EXPECT_EQ(answers.seen,
                (std::vector<std::wstring>{
                    MessageText(12, destination), MessageText(33, L"Instalador"),
                    MessageText(c.message, c.message == 35 ? L"Instalador" : program)}));
    }
    EXPECT_EQ(shellStarts, c.create == ERROR_ELEVATION_REQUIRED ? 1 : 0);
    if (c.message == 35) {
      EXPECT_FALSE(testing::ReadProbeReport(destination + L"-probe.txt").first.empty());
    } else {
      EXPECT_FALSE(test::Exists(destination + L"-probe.txt"));
    }
    // Nothing was removed. A failed start leaves the window open, and with nothing
    // started, closing asks nothing.
    EXPECT_TRUE(test::Exists(program));
    if (c.message != 35) {
      ASSERT_TRUE(IsWindow(window->Handle()));
      EXPECT_TRUE(IsWindowEnabled(Control(MainWindow::kExtractButton)));
      testing::Press(Control(MainWindow::kCancelButton));
    }
    testing::PumpUntil([&] { return !IsWindow(window->Handle()); });
    EXPECT_FALSE(IsWindow(window->Handle()));
    window.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", nullptr);
    testing::RemoveWhenProbesEnd(destination);
  }
}

// A wait that fails tells nothing about the program, which may well run on: the window
// stays open, offers nothing but closing, and closing asks message 34, never 35.
TEST_F(MainWindowTest, AFailedWaitLeavesOnlyClosingWithMessage34) {
  testing::ProbeHold hold;
  const std::wstring package = MakeProbePackage();
  LaunchServices failing = SystemLaunchServices();
  failing.WaitForAny = [](DWORD, const HANDLE*) { return WAIT_FAILED; };
  window = std::make_unique<MainWindow>(package, failing);
  window->Create(nullptr);
  window->Show();
  const std::wstring destination = folder / L"destino";
  SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", (folder / L"probe-out.txt").c_str());
  SetWindowTextW(Control(MainWindow::kSelectionEdit), destination.c_str());
  {
    BoxAnswers answers({IDYES, IDOK});
    testing::Press(Control(MainWindow::kExtractButton));
    EXPECT_EQ(answers.seen, (std::vector<std::wstring>{MessageText(12, destination),
                                                       MessageText(33, L"Instalador")}));
  }
  // The program started; the window is still there and offers only closing.
  EXPECT_FALSE(testing::ReadProbeReport(folder / L"probe-out.txt").first.empty());
  SetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", nullptr);
  ASSERT_TRUE(IsWindow(window->Handle()));
  EXPECT_FALSE(IsWindowEnabled(Control(MainWindow::kExtractButton)));
  EXPECT_FALSE(IsWindowEnabled(Control(MainWindow::kSelectionEdit)));
  EXPECT_TRUE(IsWindowEnabled(Control(MainWindow::kCancelButton)));
  {
    BoxAnswers answers({IDNO});
    testing::Press(Control(MainWindow::kCancelButton));
    testing::PumpUntil([&] { return answers.seen.size() == 1; });
    EXPECT_EQ(answers.seen, std::vector<std::wstring>{MessageText(34)});
  }
  ASSERT_TRUE(IsWindow(window->Handle()));
  {
    BoxAnswers answers({IDYES});
    PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
    testing::PumpUntil([&] { return !IsWindow(window->Handle()); });
    EXPECT_EQ(answers.seen, std::vector<std::wstring>{MessageText(34)});
  }
  EXPECT_FALSE(IsWindow(window->Handle()));
  // Nothing was removed: the program may still be using its files.
  EXPECT_TRUE(test::Exists(destination + L"\\setup.exe"));
  hold.Release();
  window.reset();
  // The window's end posted the quit message; it is not this test's to act on.
  MSG quit;
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  testing::RemoveWhenProbesEnd(destination);
}

}  // namespace
}  // namespace quillspan
