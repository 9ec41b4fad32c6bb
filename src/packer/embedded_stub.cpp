#include "embedded_stub.h"

// The stub's bytes go into the packer's read-only data at build time.
// QUILLSPAN_STUB_PATH is set by CMake, which also makes this file depend on the stub.
#define QUILLSPAN_STRINGIFY2(x) #x
#define QUILLSPAN_STRINGIFY(x) QUILLSPAN_STRINGIFY2(x)

#ifdef _WIN32
#define QUILLSPAN_RODATA ".section .rdata,\"dr\"\n"
#else
#define QUILLSPAN_RODATA ".section .rodata\n"
#endif

__asm__(QUILLSPAN_RODATA
        ".balign 16\n"
        ".globl quillspan_stub_begin\n"
        "quillspan_stub_begin:\n"
        ".incbin \"" QUILLSPAN_STRINGIFY(QUILLSPAN_STUB_PATH) "\"\n"
        ".globl quillspan_stub_end\n"
        "quillspan_stub_end:\n"
        ".text\n");

extern "C" const char quillspan_stub_begin[];
extern "C" const char quillspan_stub_end[];

namespace quillspan {

std::string_view EmbeddedStub() {
  return {quillspan_stub_begin,
          static_cast<std::size_t>(quillspan_stub_end - quillspan_stub_begin)};
}

}  // namespace quillspan
