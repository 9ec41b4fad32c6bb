#!/usr/bin/env bash
# run_x86_journeys.sh WINE-RUN JOURNEYS.exe ARGS...: the journeys against the x86 stub, a
# 32-bit program, which Wine runs with its 32-bit loader (wine32). The default stub is never
# left untested: where that loader cannot run, the test fails and says why.
set -euo pipefail
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  if [ ! -e /usr/lib/wine/wine ]; then
    why="wine32 is not installed"
  else
    why="its loader, a 32-bit program, does not run here (the kernel refuses i386 ELF files"
    why+=" and no emulator is registered for them with binfmt_misc)"
  fi
  echo "e2e_tests_x86: Wine cannot run the x86 stub: $why; scripts/install-deps.sh" \
    "installs wine32, and qemu-user for machines that refuse 32-bit code" >&2
  exit 1
fi
QUILLSPAN_E2E_ARCH=x86 exec "$@"
