# Cross build for 64-bit Windows with Debian's MinGW-w64.
# QUILLSPAN_MINGW_THREADS picks the thread model: posix (the default) is needed by
# GoogleTest (std::mutex); the stub's own tree uses win32, which keeps winpthread (about
# 25 KB) out of the stub, since the stub makes its one thread with CreateThread.
if(NOT QUILLSPAN_MINGW_THREADS)
  set(QUILLSPAN_MINGW_THREADS posix)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Named here rather than found: a configure that failed before CMake looked for them leaves
# the host's ar in the cache, and archives made by it changed the stub's bytes.
set(CMAKE_AR /usr/bin/x86_64-w64-mingw32-ar)
set(CMAKE_RANLIB /usr/bin/x86_64-w64-mingw32-ranlib)
# What link-time optimisation archives with (the stub's tree): the wrappers that hand ar the
# LTO plugin of this very compiler, so the archives' symbol tables list the bitcode's symbols.
set(CMAKE_C_COMPILER_AR /usr/bin/x86_64-w64-mingw32-gcc-ar-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER_AR /usr/bin/x86_64-w64-mingw32-gcc-ar-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_C_COMPILER_RANLIB /usr/bin/x86_64-w64-mingw32-gcc-ranlib-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER_RANLIB /usr/bin/x86_64-w64-mingw32-gcc-ranlib-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
