#!/usr/bin/env bash
# Every program that the build, the tests, `make run` and `make bench` call comes from a
# package that scripts/install-deps.sh installs: a new machine has nothing else.
set -euo pipefail
tools=(
  make cmake ctest ninja g++
  x86_64-w64-mingw32-gcc-win32 x86_64-w64-mingw32-g++-win32
  x86_64-w64-mingw32-gcc-ar-win32 x86_64-w64-mingw32-gcc-ranlib-win32
  i686-w64-mingw32-gcc-ar-win32 i686-w64-mingw32-gcc-ranlib-win32
  x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres
  i686-w64-mingw32-gcc-win32 i686-w64-mingw32-g++-win32 i686-w64-mingw32-windres
  x86_64-w64-mingw32-objdump
  wine wineboot wineserver Xvfb import mount umount mountpoint flock python3 locale-gen
  osslsigncode openssl clang clang++ msgfmt xgettext msgcmp msgmerge
  zip unzip 7z makeself tar gzip
  cpack dpkg-deb dpkg-shlibdeps ldd diff man groff file x86_64-w64-mingw32-objdump
)
exec "$1/scripts/install-deps.sh" --which "${tools[@]}"
