#pragma once
#include <windows.h>

#include "package/errors.h"

namespace quillspan::win {

// A failed Win32 call, with the code GetLastError gave.
class EWin32Error : public Error {
 public:
  EWin32Error(const char* call, DWORD code) : Error(call), code_(code) {}
  DWORD Code() const { return code_; }

 private:
  DWORD code_;
};

[[noreturn]] inline void ThrowLastError(const char* call) { throw EWin32Error(call, GetLastError()); }

}  // namespace quillspan::win
