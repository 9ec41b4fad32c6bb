#include "packer/pack/embedded_stub.h"

// The stubs' bytes go into the packer's read-only data at build time.
// QUILLSPAN_STUB_X86_PATH and QUILLSPAN_STUB_X64_PATH are set by CMake, which also makes
// this file depend on both stubs.
#define QUILLSPAN_STRINGIFY2(x) #x
#define QUILLSPAN_STRINGIFY(x) QUILLSPAN_STRINGIFY2(x)

#ifdef _WIN32
#define QUILLSPAN_RODATA ".section .rdata,\"dr\"\n"
#else
#define QUILLSPAN_RODATA ".section .rodata\n"
#endif

#define QUILLSPAN_INCBIN(name, path)      \
  ".balign 16\n"                          \
  ".globl " #name "_begin\n"              \
  #name "_begin:\n"                       \
  ".incbin \"" QUILLSPAN_STRINGIFY(path) "\"\n" \
  ".globl " #name "_end\n"                \
  #name "_end:\n"

__asm__(QUILLSPAN_RODATA
        QUILLSPAN_INCBIN(quillspan_stub_x86, QUILLSPAN_STUB_X86_PATH)
        QUILLSPAN_INCBIN(quillspan_stub_x64, QUILLSPAN_STUB_X64_PATH)
        ".text\n");

// Named by their assembler names, which hold on every target (32-bit Windows would put
// an underscore before a C name).
extern const char quillspan_stub_x86_begin[] __asm__("quillspan_stub_x86_begin");
extern const char quillspan_stub_x86_end[] __asm__("quillspan_stub_x86_end");
extern const char quillspan_stub_x64_begin[] __asm__("quillspan_stub_x64_begin");
extern const char quillspan_stub_x64_end[] __asm__("quillspan_stub_x64_end");

namespace quillspan::packer {

std::string_view EmbeddedStub(StubArchitecture architecture) {
  if (architecture == StubArchitecture::X86) {
    return {quillspan_stub_x86_begin,
            static_cast<std::size_t>(quillspan_stub_x86_end - quillspan_stub_x86_begin)};
  }
  return {quillspan_stub_x64_begin,
          static_cast<std::size_t>(quillspan_stub_x64_end - quillspan_stub_x64_begin)};
}

}  // namespace quillspan::packer
