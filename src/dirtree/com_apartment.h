#pragma once
// The shell's icon calls want COM on the calling thread. Joins the thread's apartment (or
// makes one) for the owner's lifetime; a thread already in another apartment is left
// as it is.
#include "win/shell_library.h"

namespace quillspan::dirtree {

class ComApartment {
 public:
  ComApartment()
      : result_(win::Shell().InitializeCom
                    ? win::Shell().InitializeCom(nullptr, COINIT_APARTMENTTHREADED)
                    : E_NOTIMPL) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) win::Shell().UninitializeCom();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

}  // namespace quillspan::dirtree
