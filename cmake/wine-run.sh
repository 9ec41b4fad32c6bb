#!/usr/bin/env bash
# Runs a Windows program under Wine in the build folder's private prefix.
# The prefix is made on first use (about 6 s) and reused; a lock keeps parallel tests
# from making it twice.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
prefix=${QUILLSPAN_WINEPREFIX:-$PWD/wineprefix}
# ctest runs tests from their build folder; find the tree's prefix from the program path.
if [ -z "${QUILLSPAN_WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] && prefix=$dir/wineprefix
fi

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No downloads of Mono or Gecko; and no crash debugger, whose dialog would hold a crashed
# test open until CTest's timeout instead of failing it at once.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
export LC_ALL=${QUILLSPAN_TEST_LOCALE:-pt_BR.UTF-8}

if [ ! -f "$prefix/.quillspan-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.quillspan-ready" ]; then
      wineboot -i >/dev/null 2>&1 || true
      # Without a window manager Wine waits up to 2 s whenever a top-level window goes away.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
      # A prefix for a screen of another resolution (QUILLSPAN_TEST_DPI pixels per inch).
      if [ -n "${QUILLSPAN_TEST_DPI:-}" ]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
          /d "$QUILLSPAN_TEST_DPI" /f >/dev/null 2>&1 || true
      fi
      wineserver -w || true
      touch "$prefix/.quillspan-ready"
    fi
  ) 9>"$prefix.lock"
fi

exec wine "$@"
