# Cross build for 64-bit Windows with Debian's MinGW-w64.
# QUILLSPAN_MINGW_THREADS picks the thread model: posix (the default) is needed by
# GoogleTest (std::mutex); the stub's own tree uses win32, which keeps winpthread (about
# 25 KB) out of the stub, since the stub makes its one thread with CreateThread.
if(NOT QUILLSPAN_MINGW_THREADS)
  set(QUILLSPAN_MINGW_THREADS posix)
endif()
set(QUILLSPAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
