// exception_layout_probe: holds the layout that lean_runtime.cpp copies (exception_layout.h)
// against the real libsupc++ of the toolchain that builds it. Built in each stub tree, with
// the stub's own compiler and flags but without lean_runtime.cpp, and linked with
// --wrap=malloc, so that it sees the blocks libsupc++ asks for. A toolchain whose layout
// differs would corrupt the stub's heap at its first throw; here it fails, saying which
// size moved. Exits with 0 when every size agrees.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "stub/exception_layout.h"

namespace {
void* lastBlock;
std::size_t lastSize;
}  // namespace

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
  lastBlock = __real_malloc(size);
  lastSize = size;
  return lastBlock;
}

namespace {
using quillspan::stub::ExceptionGlobals;

int failures = 0;

void ExpectSize(const char* what, std::size_t real, std::size_t copied) {
  std::printf("%s: libsupc++ %zu, lean_runtime %zu\n", what, real, copied);
  if (real != copied) {
    std::printf("  differs: measure it again for this toolchain (exception_layout.h)\n");
    ++failures;
  }
}

void ExpectTrue(const char* what, bool holds) {
  std::printf("%s: %s\n", what, holds ? "yes" : "NO");
  if (!holds) ++failures;
}

ExceptionGlobals* Globals() {
  return reinterpret_cast<ExceptionGlobals*>(__cxxabiv1::__cxa_get_globals());
}

// Reads the count of exceptions in flight where lean_runtime.cpp keeps it, while one is.
struct InFlightReader {
  unsigned int* seen;
  ~InFlightReader() { *seen = Globals()->uncaughtExceptions; }
};
}  // namespace

int main() {
  constexpr std::size_t kThrown = 24;
  lastSize = 0;
  char* thrown = static_cast<char*>(__cxxabiv1::__cxa_allocate_exception(kThrown));
  ExpectSize("exception header (bytes before the thrown object)",
             static_cast<std::size_t>(thrown - static_cast<char*>(lastBlock)),
             quillspan::stub::kExceptionHeader);
  ExpectSize("exception block (24 thrown bytes)", lastSize,
             quillspan::stub::kExceptionHeader + kThrown);
  __cxxabiv1::__cxa_free_exception(thrown);

  lastSize = 0;
  auto* dependent = __cxxabiv1::__cxa_allocate_dependent_exception();
  ExpectSize("dependent exception", lastSize, quillspan::stub::kDependentException);
  ExpectTrue("dependent exception at the start of its block",
             static_cast<void*>(dependent) == lastBlock);
  __cxxabiv1::__cxa_free_dependent_exception(dependent);

  unsigned int inFlight = 0;
  bool caughtSeen = false;
  try {
    InFlightReader reader{&inFlight};
    throw 7;
  } catch (int) {
    caughtSeen = Globals()->caughtExceptions != nullptr;
  }
  ExpectSize("exceptions in flight, read during unwinding", inFlight, 1);
  ExpectTrue("handled exception recorded while caught", caughtSeen);
  ExpectTrue("none recorded afterwards",
             Globals()->caughtExceptions == nullptr && Globals()->uncaughtExceptions == 0);

  std::printf(failures ? "the stub's exception layout differs from libsupc++'s\n"
                       : "the stub's exception layout matches libsupc++'s\n");
  return failures ? 1 : 0;
}
