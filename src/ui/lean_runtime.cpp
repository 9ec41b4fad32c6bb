// Size trims for the stub, which links libstdc++ statically.
//
// libstdc++'s helpers that throw its standard exceptions all live in one object that drags
// in std::runtime_error, its reference-counted strings and more (about 60 KB). The stub
// defines them itself, so that object is never linked; they throw our small Error, which
// the boundary of each user-visible step catches like any other error. The verbose
// terminate handler would bring the C++ demangler (about 70 KB): an error that escapes
// everything ends the process quietly instead, as no stub code lets one escape.
#include <windows.h>

#include <new>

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

// zlib's inflate refers to crc32 for gzip streams, which bring 12 KB of tables. The stub
// initialises inflate for the zlib format only (Adler-32), where crc32 is never called.
extern "C" unsigned long crc32(unsigned long crc, const unsigned char*, unsigned int) {
  return crc;
}
