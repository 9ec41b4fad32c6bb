#pragma once
// Drives a running package from outside, as a user would: finds its windows by process
// id, reads their controls, types, presses buttons and answers its message boxes. Every
// input is posted, so the driver never waits on the package's message loop.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "win/handle.h"
#include "win/ui_language.h"

namespace quillspan::e2e {

inline constexpr DWORD kPatience = 20000;  // ms; Wine is slow when the machine is busy

struct MessageBoxSeen {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
};

class StubRun {
 public:
  explicit StubRun(const std::wstring& package);
  // A package still running at the end of a test is ended (our own process, by handle).
  ~StubRun();
  StubRun(const StubRun&) = delete;
  StubRun& operator=(const StubRun&) = delete;

  DWORD ProcessId() const { return processId_; }
  // A visible top-level window of the package with this class; nullptr after the wait.
  HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs = kPatience) const;
  HWND FindWindowOfClass(const wchar_t* className, bool visibleOnly = true) const;
  HWND Main() const { return WaitForWindow(L"TfmSelf"); }

  std::optional<MessageBoxSeen> WaitForMessageBox(DWORD timeoutMs = kPatience) const;
  // Waits for a box, checks that it is message `number` with `argument` to the letter, in
  // language, presses `button` and waits until the box has gone. False (with a test
  // failure) when another box or none came.
  bool Expect(int number, const std::wstring& argument, int button,
              win::Language language = win::Language::Portuguese) const;
  // No message box shows up within ms.
  bool NoMessageBoxFor(DWORD ms) const;

  bool WaitForExit(DWORD timeoutMs = kPatience) const;
  // Ends the package at once, as Task Manager, a shutdown or a crash would, and waits until
  // it is gone.
  void Kill() const;
  bool Running() const;
  HANDLE MainThread() const { return thread_.get(); }

 private:
  win::UniqueKernelHandle process_;
  win::UniqueKernelHandle thread_;
  DWORD processId_ = 0;
};

// The package's main thread held still for as long as this object lives: what its windows
// show cannot change meanwhile, and input posted meanwhile is handled, in order, once it
// runs again. Its windows' texts can then only be read as stored (StoredTextOf).
class HeldStill {
 public:
  explicit HeldStill(const StubRun& run);
  ~HeldStill();
  HeldStill(const HeldStill&) = delete;
  HeldStill& operator=(const HeldStill&) = delete;

 private:
  HANDLE thread_;
};

// The text of a window or control, asked of its own process.
std::wstring TextOf(HWND window);
// The text the system keeps with a window or control, read without asking its process.
std::wstring StoredTextOf(HWND window);
// Posts a button's click to its parent, as the button itself would.
void Click(HWND parent, int controlId);
// Selects the box's text and types text over it, one character at a time.
void TypeInto(HWND edit, const std::wstring& text);
// Presses a button of a message box.
void AnswerBox(HWND box, int button);
// Position and size of a control in its parent's client coordinates.
RECT PlaceOf(HWND control);
// Saves a picture of a window to the build folder's tests/shots.
void Shot(HWND window, const std::wstring& name);
// Sleeps while the package works, in small steps.
void Pause(DWORD ms);
// Waits for done() to hold, polling.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatience);

}  // namespace quillspan::e2e
