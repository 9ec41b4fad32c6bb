#pragma once
// What lean_runtime.cpp copies from libsupc++'s private layout (its unwind-cxx.h), for the
// targets we build the stub for. tests/stub/exception_layout_probe.cpp holds these against
// the real libsupc++ of each stub toolchain, under Wine.
#include <unwind.h>

#include <cstddef>

namespace quillspan::stub {

// The sizes of __cxa_refcounted_exception and __cxa_dependent_exception, which precede the
// thrown object: ten pointer-sized fields and the unwinder's header (16-byte aligned), the
// former behind a reference count padded to 16 bytes. Read off __cxa_allocate_exception and
// __cxa_allocate_dependent_exception in GCC 12's and GCC 14's libsupc++.a.
#if defined(__x86_64__)
// SEH unwinding: the unwinder's header holds six private words.
static_assert(sizeof(void*) == 8 && sizeof(_Unwind_Exception) == 64);
constexpr std::size_t kExceptionHeader = 0xa0;
constexpr std::size_t kDependentException = 0x90;
#elif defined(__i386__)
// DWARF-2 unwinding (Debian's i686 MinGW-w64): two private words, padded to 32 bytes.
static_assert(sizeof(void*) == 4 && sizeof(_Unwind_Exception) == 32);
constexpr std::size_t kExceptionHeader = 0x60;
constexpr std::size_t kDependentException = 0x50;
#else
#error "measure libsupc++'s exception header sizes for this target"
#endif

// __cxa_eh_globals: the exceptions being handled and the count of those in flight.
struct ExceptionGlobals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

}  // namespace quillspan::stub
