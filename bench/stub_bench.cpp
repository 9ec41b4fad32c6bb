// Times a package as its user meets it, from outside, under Wine or Windows. Every figure
// is printed as one line "result NAME VALUE" for the benchmark script; anything else on
// stdout is for people.
//
//   stub_bench startup ROUNDS PACKAGE WINDOW_EXE
//       start to first sight, ROUNDS times each, interleaved: the package until its main
//       window is shown with the destination filled in (the temporary folder the tree
//       selected), against a minimal Win32 program until its window is shown. Both are
//       found by the same polling of the process's top-level windows, and both count once
//       their thread answers a message: shown, first paint over, waiting for input.
//   stub_bench extract PACKAGE DESTINATION
//       one extraction: start, type DESTINATION (a folder that does not exist yet) into the
//       edit box, press "&Extrair!", say Yes to the questions on the way (confirm the
//       folder, create it), and time the press until the success message shows; then read the
//       package's peak working set, answer the message and let the package end.
//   stub_bench run PROGRAM ARGS...
//       the time of one whole run of a program, from its creation to its end (the
//       baselines under Wine); fails when the program does not exit with 0.
//
// Input is posted, as a user's would be, so the driver never waits on the package.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPatience = 600000;  // ms; a 300 MB run on a loaded machine is slow
constexpr DWORD kPoll = 2;           // ms between two looks at the windows
const wchar_t kMainClass[] = L"TfmSelf";  // the main window's class, as users' tools see it
const wchar_t kExtractCaption[] = L"&Extrair!";

class Stopwatch {
 public:
  Stopwatch() { QueryPerformanceCounter(&start_); }
  double Milliseconds() const {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

 private:
  LARGE_INTEGER start_;
};

[[noreturn]] void Fail(const char* what, DWORD code = GetLastError()) {
  std::printf("error %s (%lu)\n", what, code);
  std::fflush(stdout);
  std::exit(1);
}

// A process we started; ended by its handle if it is still running when we let go of it.
class Child {
 public:
  explicit Child(std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Wine now and then refuses to start a process with ERROR_INTERNAL_ERROR just after
    // another has ended; a moment later it starts.
    for (int attempt = 1;; ++attempt) {
      if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         nullptr, &startup, &info_))
        break;
      if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3)
        Fail("could not start the program");
      Sleep(200);
    }
    CloseHandle(info_.hThread);
  }
  ~Child() {
    if (Running()) {
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hProcess);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  HANDLE Process() const { return info_.hProcess; }
  DWORD Id() const { return info_.dwProcessId; }
  bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
  bool WaitForExit(DWORD ms) const {
    return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0;
  }

 private:
  PROCESS_INFORMATION info_{};
};

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

struct Search {
  DWORD processId;
  const wchar_t* className;
  HWND found = nullptr;
};

BOOL CALLBACK FindInProcess(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId || !IsWindowVisible(window)) return TRUE;
  wchar_t name[64];
  if (!GetClassNameW(window, name, 64) || lstrcmpW(name, search->className) != 0) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible top-level window of the process with this class, or nullptr.
HWND VisibleWindow(const Child& child, const wchar_t* className) {
  Search search{child.Id(), className};
  EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct AllSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<AllSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

// The visible top-level windows of the process.
std::vector<HWND> VisibleWindows(const Child& child) {
  AllSearch search{child.Id(), {}};
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Is a window shown that was not there before (the progress window, while a run goes on)?
bool NewWindowShown(const Child& child, const std::vector<HWND>& before) {
  for (HWND window : VisibleWindows(child)) {
    wchar_t name[16];
    if (GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0) continue;
    bool known = false;
    for (HWND old : before) known = known || old == window;
    if (!known) return true;
  }
  return false;
}

// The text of a window of another process, asked of that process.
std::wstring TextOf(HWND window) {
  wchar_t buffer[1024];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 5000, &length))
    return {};
  return std::wstring(buffer, length);
}

struct ChildSearch {
  const wchar_t* className;
  const wchar_t* text;  // nullptr: any
  HWND found = nullptr;
};

BOOL CALLBACK FindChild(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<ChildSearch*>(lParam);
  wchar_t name[64];
  if (!GetClassNameW(window, name, 64) || lstrcmpiW(name, search->className) != 0) return TRUE;
  if (search->text && TextOf(window) != search->text) return TRUE;
  search->found = window;
  return FALSE;
}

HWND ChildOf(HWND parent, const wchar_t* className, const wchar_t* text = nullptr) {
  ChildSearch search{className, text};
  EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// All the Static texts of a message box, one after another.
BOOL CALLBACK CollectStatic(HWND window, LPARAM lParam) {
  wchar_t name[16];
  if (GetClassNameW(window, name, 16) && lstrcmpiW(name, L"Static") == 0)
    *reinterpret_cast<std::wstring*>(lParam) += TextOf(window) + L"\n";
  return TRUE;
}

// Polls until the process shows a window of this class (and, when given, until ready()
// says so of it); nullptr when the process ended or the patience ran out.
template <typename Ready>
HWND WaitForWindow(const Child& child, const wchar_t* className, Ready ready) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = VisibleWindow(child, className); window && ready(window)) return window;
    if (!child.Running() || GetTickCount() - start > kPatience) return nullptr;
    Sleep(kPoll);
  }
}

// A window is ready for its user once it is shown and its thread answers: its first paint
// is over and it waits for input. Both programs are measured to this moment.
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// The main window is ready when the edit box holds the destination. The tree selects it
// in the same step, just before the box is filled (TreeSelected checks that afterwards).
// Asked by message, so the package answers only from its message loop, after its first
// paint; icons the tree loads after that paint do not count.
bool DestinationFilled(HWND main) {
  HWND edit = ChildOf(main, L"Edit");
  return edit && !TextOf(edit).empty();
}

bool TreeSelected(HWND main) {
  HWND tree = ChildOf(main, WC_TREEVIEWW);
  DWORD_PTR selected = 0;
  return tree &&
         SendMessageTimeoutW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, SMTO_ABORTIFHUNG, 5000,
                             &selected) &&
         selected != 0;
}

void Close(Child& child, HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!child.WaitForExit(10000)) TerminateProcess(child.Process(), 98);
}

void Result(const char* name, double value) {
  std::printf("result %s %.3f\n", name, value);
  std::fflush(stdout);
}

int Startup(int rounds, const std::wstring& package, const std::wstring& windowExe) {
  for (int round = 0; round < rounds; ++round) {
    {
      const Stopwatch watch;
      Child stub(Quoted(package));
      HWND main = WaitForWindow(stub, kMainClass, DestinationFilled);
      const double ms = watch.Milliseconds();
      if (!main) Fail("the package showed no main window", 0);
      if (!TreeSelected(main)) Fail("the package's tree selected no folder", 0);
      Result("stub_startup_ms", ms);
      Close(stub, main);
    }
    {
      const Stopwatch watch;
      Child bare(Quoted(windowExe));
      HWND window = WaitForWindow(bare, L"QuillspanFirstWindow", Answers);
      const double ms = watch.Milliseconds();
      if (!window) Fail("the minimal program showed no window", 0);
      Result("window_startup_ms", ms);
      Close(bare, window);
    }
  }
  return 0;
}

void TypeInto(HWND edit, const std::wstring& text) {
  PostMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
  const DWORD start = GetTickCount();
  while (TextOf(edit) != text)
    if (GetTickCount() - start > 20000) Fail("the edit box did not take the text", 0);
    else Sleep(5);
}

// The messages an extraction into a new folder meets, known by a piece of their text.
struct Answer {
  int number;
  const wchar_t* part;
  int button;
};
constexpr int kSuccess = 33;
constexpr Answer kAnswers[] = {
    {1, L"confirme a pasta", IDYES},      // confirm the destination
    {2, L"livres de HD", IDYES},          // the space looks short: go on anyway
    {12, L"existe(m) ainda", IDYES},      // create the folder
    {kSuccess, L"bem sucedida", IDOK},    // the run is over
};

int Extract(const std::wstring& package, const std::wstring& destination) {
  const Stopwatch sinceStart;
  Child stub(Quoted(package));
  HWND main = WaitForWindow(stub, kMainClass, DestinationFilled);
  if (!main) Fail("the package showed no main window", 0);
  Result("stub_startup_ms", sinceStart.Milliseconds());
  TypeInto(ChildOf(main, L"Edit"), destination);
  HWND button = ChildOf(main, L"Button", kExtractCaption);
  if (!button) Fail("no \"&Extrair!\" button", 0);

  const std::vector<HWND> before = VisibleWindows(stub);
  const Stopwatch watch;
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  // Where the time goes, for people reading the log: when each box came, and when the
  // progress window (the run proper) was on the screen.
  double progressShown = -1, progressGone = -1;
  for (;;) {
    HWND box = nullptr;
    const DWORD waitStart = GetTickCount();
    while (!(box = VisibleWindow(stub, L"#32770"))) {
      const bool progress = NewWindowShown(stub, before);
      if (progress && progressShown < 0) progressShown = watch.Milliseconds();
      if (!progress && progressShown >= 0 && progressGone < 0) progressGone = watch.Milliseconds();
      if (!stub.Running() || GetTickCount() - waitStart > kPatience)
        Fail("the package ended or hung before the success message", 0);
      Sleep(kPoll);
    }
    const double seen = watch.Milliseconds();
    std::wstring text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    const Answer* answer = nullptr;
    for (const Answer& a : kAnswers)
      if (text.find(a.part) != std::wstring::npos) answer = &a;
    if (!answer) {
      if (text.empty()) {  // caught between the box's creation and its texts
        Sleep(kPoll);
        continue;
      }
      std::printf("error unexpected message: %ls\n", text.c_str());
      return 1;
    }
    std::printf("  %8.0f ms: message %d\n", seen, answer->number);
    if (answer->number == kSuccess) {
      PROCESS_MEMORY_COUNTERS memory{};
      memory.cb = sizeof memory;
      if (!GetProcessMemoryInfo(stub.Process(), &memory, sizeof memory))
        Fail("GetProcessMemoryInfo");
      if (progressShown >= 0)
        std::printf("  progress window from %.0f ms to %.0f ms\n", progressShown, progressGone);
      Result("stub_extract_ms", seen);
      Result("stub_peak_working_set_bytes", static_cast<double>(memory.PeakWorkingSetSize));
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer->button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer->button)));
    if (answer->number == kSuccess) {
      // The package names no program to start: it ends by itself after the message.
      if (!stub.WaitForExit(20000)) std::printf("note: the package did not end by itself\n");
      return 0;
    }
    const DWORD start = GetTickCount();
    while (IsWindow(box) && GetTickCount() - start < 20000) Sleep(kPoll);
  }
}

int Run(int argc, wchar_t** argv) {
  std::wstring commandLine;
  for (int i = 0; i < argc; ++i) commandLine += (i ? L" " : L"") + Quoted(argv[i]);
  const Stopwatch watch;
  Child child(commandLine);
  child.WaitForExit(INFINITE);
  const double ms = watch.Milliseconds();
  DWORD code = 0;
  GetExitCodeProcess(child.Process(), &code);
  if (code != 0) Fail("the program failed", code);
  Result("run_ms", ms);
  return 0;
}

int Usage() {
  std::printf("usage: stub_bench startup ROUNDS PACKAGE WINDOW_EXE\n"
              "       stub_bench extract PACKAGE DESTINATION\n"
              "       stub_bench run PROGRAM ARGS...\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];
  if (command == L"startup" && argc == 5) return Startup(_wtoi(argv[2]), argv[3], argv[4]);
  if (command == L"extract" && argc == 4) return Extract(argv[2], argv[3]);
  if (command == L"run" && argc >= 3) return Run(argc - 2, argv + 2);
  return Usage();
}
