/*
 * Starts a package as a separate process and works its windows through Win32 calls and posted
 * messages. The constructor keeps the process handle and id; window searches filter top-level
 * windows by that id, and waits poll the search and the handle together, so a package that exits
 * ends them early. A message box is found as a window, read through its child controls, compared
 * with the text built from the message catalogue and then answered. The free functions need only a
 * window handle and can be used on whatever a search returned.
 */
#include "stub_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "package_maker.h"
#include "support/modal_driver.h"
#include "ui/message_catalogue.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

// Travels through EnumWindows as its LPARAM. found stays null when no window passes the filters.
struct Search {
  DWORD processId;
  const wchar_t* className;
  bool visibleOnly;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration at the first match, which also makes EnumWindows itself
// return FALSE, so callers read found and not that result.
BOOL CALLBACK FindInProcess(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != search->processId) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
  wchar_t name[64];
  if (!GetClassNameW(hwnd, name, 64) || lstrcmpW(name, search->className) != 0) return TRUE;
  search->found = hwnd;
  return FALSE;
}

struct StaticTexts {
  std::wstring longest;
};

// A message box can hold its icon in a Static as well as its message, so the longest text is taken
// for the message.
BOOL CALLBACK CollectStatic(HWND hwnd, LPARAM lParam) {
  wchar_t name[16];
  if (GetClassNameW(hwnd, name, 16) && lstrcmpiW(name, L"Static") == 0) {
    auto* texts = reinterpret_cast<StaticTexts*>(lParam);
    std::wstring text = TextOf(hwnd);
    if (text.size() > texts->longest.size()) texts->longest = std::move(text);
  }
  return TRUE;
}

}  // namespace

StubRun::StubRun(const std::wstring& package) {
  std::wstring commandLine = L"\"" + package + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets a mutable string. If the start
  // fails, process_ stays empty, and Running and WaitForExit then return false without waiting.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    ADD_FAILURE() << "the package could not be started: " << GetLastError();
    return;
  }
  process_.reset(info.hProcess);
  thread_.reset(info.hThread);
  processId_ = info.dwProcessId;
  // The journey runs the stub it was asked for: the x86 one under WoW64. Window handles,
  // messages and SuspendThread work across the two alike.
  BOOL wow64 = FALSE;
  EXPECT_TRUE(IsWow64Process(process_.get(), &wow64));
  EXPECT_EQ(wow64 != FALSE, RunsX86Stub()) << "the package runs as the other architecture";
}

// The handle is borrowed from the run, which must outlive this object. Suspensions are counted by
// the system, so each one needs the single ResumeThread of the destructor.
HeldStill::HeldStill(const StubRun& run) : thread_(run.MainThread()) {
  EXPECT_NE(SuspendThread(thread_), static_cast<DWORD>(-1));
}

HeldStill::~HeldStill() { ResumeThread(thread_); }

StubRun::~StubRun() {
  if (Running()) {
    TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), 5000);
  }
}

void StubRun::Kill() const {
  TerminateProcess(process_.get(), 99);
  WaitForSingleObject(process_.get(), kPatience);
}

HWND StubRun::FindWindowOfClass(const wchar_t* className, bool visibleOnly) const {
  Search search{processId_, className, visibleOnly};
  EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND StubRun::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND found = FindWindowOfClass(className)) return found;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The search comes first, so even a timeout of 0 looks once.
    if (GetTickCount() - start > timeoutMs || !Running()) return nullptr;
    Sleep(20);
  }
}

std::optional<MessageBoxSeen> StubRun::WaitForMessageBox(DWORD timeoutMs) const {
  HWND box = WaitForWindow(L"#32770", timeoutMs);
  if (!box) return std::nullopt;
  Pause(50);  // let the box finish painting its texts
  StaticTexts texts;
  EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&texts));
  return MessageBoxSeen{box, TextOf(box), texts.longest};
}

bool StubRun::Expect(int number, const std::wstring& argument, int button,
                     win::Language language) const {
  const auto box = WaitForMessageBox();
  if (!box) {
    ADD_FAILURE() << "no message box came; message " << number << " was expected";
    return false;
  }
  const MessageContent expected = BuildMessage(number, argument, language);
  EXPECT_EQ(win::WideToUtf8(box->caption), win::WideToUtf8(expected.caption))
      << "message " << number;
  EXPECT_EQ(win::WideToUtf8(box->text), win::WideToUtf8(expected.text)) << "message " << number;
  const bool matched = box->caption == expected.caption && box->text == expected.text;
  // The box is answered even when its text differs, so the package is not left blocked behind it.
  AnswerBox(box->window, button);
  // Without this wait the next search could find the same box again, still closing.
  const DWORD start = GetTickCount();
  while (IsWindow(box->window) && GetTickCount() - start < kPatience) Sleep(20);
  return matched;
}

// Takes the full ms when nothing appears, but returns true sooner if the package ends.
bool StubRun::NoMessageBoxFor(DWORD ms) const {
  const auto box = WaitForMessageBox(ms);
  if (box) ADD_FAILURE() << "unexpected message box: " << win::WideToUtf8(box->text);
  return !box;
}

bool StubRun::WaitForExit(DWORD timeoutMs) const {
  return process_ && WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool StubRun::Running() const {
  // A process handle is signalled once the process ends, so a zero wait that times out means it
  // still runs.
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[4096];
  DWORD_PTR length = 0;
  // WM_GETTEXT reads controls of another process, which GetWindowTextW does not. The timeout keeps
  // a hung package from blocking the test, and the text comes back empty then. At most 4095
  // characters fit beside the terminator.
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 5000, &length)) {
    return {};
  }
  return std::wstring(buffer, length);
}

std::wstring StoredTextOf(HWND window) {
  wchar_t buffer[4096];
  return std::wstring(buffer, InternalGetWindowText(window, buffer, 4096));
}

void Click(HWND parent, int controlId) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, controlId)));
}

void TypeInto(HWND edit, const std::wstring& text) {
  // The selection is queued ahead of the characters, so the first one replaces the old text.
  PostMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
  // Typing is done once the box shows the whole text.
  const DWORD start = GetTickCount();
  while (TextOf(edit) != text && GetTickCount() - start < kPatience) Sleep(20);
}

void AnswerBox(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

RECT PlaceOf(HWND control) { return testing::PlaceOf(control); }

void Shot(HWND window, const std::wstring& name) {
  // Frame and all: a window just shown may not have drawn its caption yet. The package
  // repaints on its own thread.
  RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  // RedrawWindow without RDW_UPDATENOW only marks the window for painting, so the package needs
  // this time to draw.
  Pause(250);
  testing::SaveWindowPicture(window, testing::ShotPath(name));
}

void Pause(DWORD ms) { Sleep(ms); }

// The condition is tested before the clock, so it runs at least once and again after the last
// sleep.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

}  // namespace quillspan::e2e
