#include "win/worker_thread.h"

#include "win/win_error.h"

namespace quillspan::win {
namespace {

constexpr UINT kThreadEnded = WM_APP + 0x51;

}  // namespace

HWND WorkerThread::NotifyWindow() {
  // One message-only window per GUI thread; it lives as long as the program.
  static HWND window = nullptr;
  if (window) return window;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = NotifyProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QuillspanThreadEnd";
  RegisterClassExW(&wc);
  window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  if (!window) ThrowLastError("CreateWindowExW");
  return window;
}

void WorkerThread::Start() {
  notify_ = NotifyWindow();
  // Suspended until the handle is stored, so the thread never sees a half-set object.
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, this, CREATE_SUSPENDED, nullptr);
  if (!thread) ThrowLastError("CreateThread");
  thread_.reset(thread);
  ResumeThread(thread);
}

DWORD WINAPI WorkerThread::ThreadEntry(void* param) {
  auto* self = static_cast<WorkerThread*>(param);
  self->Work();
  // When the GUI side is gone the post fails and the object is left to the process's end.
  PostMessageW(self->notify_, kThreadEnded, 0, reinterpret_cast<LPARAM>(self));
  return 0;
}

LRESULT CALLBACK WorkerThread::NotifyProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == kThreadEnded) {
    auto* self = reinterpret_cast<WorkerThread*>(lParam);
    try {
      self->OnEnded();
    } catch (...) {
      // The end notification catches its own errors; none may cross the window procedure.
    }
    delete self;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace quillspan::win
