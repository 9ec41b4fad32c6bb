// Size trims for the stub, which links libstdc++ statically.
//
// libstdc++'s helpers that throw its standard exceptions all live in one object that drags
// in std::runtime_error, its reference-counted strings and more (about 60 KB). The stub
// defines them itself, so that object is never linked; they throw our small Error, which
// the boundary of each user-visible step catches like any other error. The verbose
// terminate handler would bring the C++ demangler (about 70 KB): an error that escapes
// everything ends the process quietly instead, as no stub code lets one escape.
//
// The exception objects come from the heap with a zeroed header in front, as libstdc++'s
// own allocator does; its emergency pool for the out-of-memory case sits behind a mutex
// that brings the win32 thread support along (3.5 KB). Without memory the stub cannot go on
// anyway: it ends as an escaped error does.
//
// Each thread's count of exceptions in flight lives in a Win32 TLS slot: libstdc++ keeps it
// in emulated TLS (1.5 KB with its thread-exit hooks). A thread's 16 bytes stay allocated
// when it ends; the stub makes a handful of threads in its life.
//
// The allocator and the globals copy libsupc++'s private layout (exception_layout.h); the
// test exception_layout_probe holds it against each stub toolchain's libsupc++.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "exception_layout.h"
#include "package/errors.h"

namespace std {
void __throw_bad_exception() { throw quillspan::Error("bad exception"); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_bad_cast() { throw quillspan::Error("bad cast"); }
void __throw_bad_typeid() { throw quillspan::Error("bad typeid"); }
void __throw_logic_error(const char* what) { throw quillspan::Error(what); }
void __throw_domain_error(const char* what) { throw quillspan::Error(what); }
void __throw_invalid_argument(const char* what) { throw quillspan::Error(what); }
void __throw_length_error(const char* what) { throw quillspan::Error(what); }
void __throw_out_of_range(const char* what) { throw quillspan::Error(what); }
void __throw_out_of_range_fmt(const char* what, ...) { throw quillspan::Error(what); }
void __throw_runtime_error(const char* what) { throw quillspan::Error(what); }
void __throw_range_error(const char* what) { throw quillspan::Error(what); }
void __throw_overflow_error(const char* what) { throw quillspan::Error(what); }
void __throw_underflow_error(const char* what) { throw quillspan::Error(what); }
}  // namespace std

namespace __gnu_cxx {
void __verbose_terminate_handler() { ExitProcess(3); }
}  // namespace __gnu_cxx

namespace {
using quillspan::stub::ExceptionGlobals;
using quillspan::stub::kDependentException;
using quillspan::stub::kExceptionHeader;

void* ZeroedBlock(std::size_t size, std::size_t zeroed) noexcept {
  void* block = std::malloc(size);
  if (!block) ExitProcess(3);
  std::memset(block, 0, zeroed);
  return block;
}
}  // namespace

extern "C" {
void* __cxa_allocate_exception(std::size_t thrownSize) noexcept {
  return static_cast<char*>(ZeroedBlock(kExceptionHeader + thrownSize, kExceptionHeader)) +
         kExceptionHeader;
}
void __cxa_free_exception(void* thrown) noexcept {
  std::free(static_cast<char*>(thrown) - kExceptionHeader);
}
void* __cxa_allocate_dependent_exception() noexcept {
  return ZeroedBlock(kDependentException, kDependentException);
}
void __cxa_free_dependent_exception(void* dependent) noexcept { std::free(dependent); }
}

namespace {
// Taken on first use, which may come from any thread, even before main.
DWORD GlobalsSlot() noexcept {
  static volatile LONG slotPlusOne;
  LONG known = slotPlusOne;
  if (known != 0) return static_cast<DWORD>(known - 1);
  const DWORD fresh = TlsAlloc();
  if (fresh == TLS_OUT_OF_INDEXES) ExitProcess(3);
  known = InterlockedCompareExchange(&slotPlusOne, static_cast<LONG>(fresh + 1), 0);
  if (known == 0) return fresh;
  TlsFree(fresh);
  return static_cast<DWORD>(known - 1);
}
}  // namespace

extern "C" {
ExceptionGlobals* __cxa_get_globals() noexcept {
  const DWORD slot = GlobalsSlot();
  auto* globals = static_cast<ExceptionGlobals*>(TlsGetValue(slot));
  if (!globals) {
    globals = static_cast<ExceptionGlobals*>(
        ZeroedBlock(sizeof(ExceptionGlobals), sizeof(ExceptionGlobals)));
    TlsSetValue(slot, globals);
  }
  return globals;
}
ExceptionGlobals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }
}
