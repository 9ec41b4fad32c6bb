#!/usr/bin/env bash
# run_x86_journeys.sh WINE-RUN JOURNEYS.exe ARGS...: the journeys against the x86 stub, a
# 32-bit program, which Wine runs with its 32-bit loader (wine32). Where that loader is
# missing, or this machine runs 64-bit code only, the run is skipped (77, the test's
# SKIP_RETURN_CODE) and says why.
set -euo pipefail
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "e2e_tests_x86 skipped: Wine cannot run 32-bit programs on this machine" \
    "(wine32 is not installed, or the machine runs 64-bit code only)"
  exit 77
fi
QUILLSPAN_E2E_ARCH=x86 exec "$@"
