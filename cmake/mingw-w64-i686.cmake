# Cross build for 32-bit Windows with Debian's MinGW-w64: the x86 stub, which runs on every
# Windows, 32-bit or 64-bit. Only the stub is built this way, with the win32 thread model
# (see mingw-w64-x86_64.cmake); the tests run in the 64-bit tree.
if(NOT QUILLSPAN_MINGW_THREADS)
  set(QUILLSPAN_MINGW_THREADS win32)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${QUILLSPAN_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# Named here rather than found, as in mingw-w64-x86_64.cmake.
set(CMAKE_AR /usr/bin/i686-w64-mingw32-ar)
set(CMAKE_RANLIB /usr/bin/i686-w64-mingw32-ranlib)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
