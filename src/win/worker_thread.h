#pragma once
// A thread that does one job, frees itself, and reports its end on the GUI thread. Work
// runs on the new thread; when it has returned, the thread posts a message to a hidden
// window of the GUI thread, which runs OnEnded there and then deletes the object. Nobody joins the
// thread: a program that ends while it still runs simply leaves it to the system.
#include <windows.h>

#include "win/handle.h"

namespace quillspan::win {

class WorkerThread {
 public:
  WorkerThread() = default;
  virtual ~WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Call on the GUI thread, on an object made with new. From here on the object belongs to
  // itself: it is deleted on the GUI thread after OnEnded. Throws when the thread cannot be
  // made; the object then still belongs to the caller.
  void Start();

 protected:
  // The job, on the worker thread.
  virtual void Work() = 0;
  // On the GUI thread, after Work has returned and before the object is deleted.
  virtual void OnEnded() {}

 private:
  static DWORD WINAPI ThreadEntry(void* self);
  static LRESULT CALLBACK NotifyProcedure(HWND, UINT, WPARAM, LPARAM);
  static HWND NotifyWindow();

  UniqueKernelHandle thread_;
  HWND notify_ = nullptr;
};

}  // namespace quillspan::win
