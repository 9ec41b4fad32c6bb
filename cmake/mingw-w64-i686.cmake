# Cross build for 32-bit Windows with Debian's MinGW-w64: the x86 stub, which runs on every
# Windows, 32-bit or 64-bit. Only the stub is built this way, with the win32 thread model
# (see mingw-w64-x86_64.cmake); the tests run in the 64-bit tree.
if(NOT QUILLSPAN_MINGW_THREADS)
  set(QUILLSPAN_MINGW_THREADS win32)
endif()
set(QUILLSPAN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
