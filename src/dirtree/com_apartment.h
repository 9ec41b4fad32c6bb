#pragma once
// The shell's icon calls want COM on the calling thread. Joins the thread's apartment (or
// makes one) for the owner's lifetime; a thread already in another apartment is left
// as it is.
#include <objbase.h>

namespace quillspan::dirtree {

class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

}  // namespace quillspan::dirtree
