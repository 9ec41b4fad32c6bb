# What both MinGW-w64 toolchain files share: the tools of one target triple
# (QUILLSPAN_MINGW_TRIPLE) in one thread model (QUILLSPAN_MINGW_THREADS).
set(CMAKE_SYSTEM_NAME Windows)
set(prefix /usr/bin/${QUILLSPAN_MINGW_TRIPLE})
set(CMAKE_C_COMPILER ${prefix}-gcc-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${prefix}-g++-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${prefix}-windres)
# Named here rather than found: a configure that failed before CMake looked for them leaves
# the host's ar in the cache, and archives made by it changed the stub's bytes.
set(CMAKE_AR ${prefix}-ar)
set(CMAKE_RANLIB ${prefix}-ranlib)
# What link-time optimisation archives with (the stubs' trees): the wrappers that hand ar the
# LTO plugin of this very compiler, so the archives' symbol tables list the bitcode's symbols.
set(CMAKE_C_COMPILER_AR ${prefix}-gcc-ar-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER_AR ${prefix}-gcc-ar-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_C_COMPILER_RANLIB ${prefix}-gcc-ranlib-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER_RANLIB ${prefix}-gcc-ranlib-${QUILLSPAN_MINGW_THREADS})
unset(prefix)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLSPAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
