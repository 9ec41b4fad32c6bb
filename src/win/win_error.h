#pragma once
#include <windows.h>

#include <exception>

namespace quillspan::win {

// A failed Win32 call, with the code GetLastError gave. Its text is the call's name, which
// must be a string literal (it is kept, not copied).
class Win32Error : public std::exception {
 public:
  Win32Error(const char* call, DWORD code) noexcept : call_(call), code_(code) {}
  const char* what() const noexcept override { return call_; }
  DWORD Code() const { return code_; }

 private:
  const char* call_;
  DWORD code_;
};

[[noreturn]] inline void ThrowLastError(const char* call) {
  throw Win32Error(call, GetLastError());
}

}  // namespace quillspan::win
