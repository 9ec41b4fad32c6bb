#!/usr/bin/env bash
# make screenshots: runs the end-to-end journeys, which photograph the stub's windows as
# they go, and turns their pictures into the PNGs under docs/screenshots/.
#
# Only the journeys that take pictures run, alone (no other test's window lies over the
# stub's), in a Wine prefix of their own whose windows live in a Wine desktop: without a
# window manager, only Wine's own desktop draws the windows' frames and captions.
# The English journeys' names match the same patterns, so their pictures come along. The
# main window is photographed once more at 144 pixels per inch, in a prefix whose
# LogPixels says so (cmake/wine-run.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(realpath -m "${1:-$root/build/win}")
docs=$(realpath -m "${2:-$root/docs/screenshots}")
shots=$tree/tests/shots

rm -rf "$shots"
# take PREFIX FILTER: the journeys of FILTER in a Wine desktop of PREFIX.
take() {
  QUILLSPAN_WINEPREFIX=$1 QUILLSPAN_OWN_XVFB=1 "$root/scripts/with-xvfb.sh" bash -c '
  set -e
  wine_run=$1/cmake/wine-run.sh
  "$wine_run" reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /t REG_SZ /d Default /f >/dev/null
  "$wine_run" reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /t REG_SZ \
    /d 1024x768 /f >/dev/null
  cd "$2/tests"
  "$wine_run" ./e2e_tests.exe --gtest_brief=1 --gtest_filter="$3"
' take-screenshots "$root" "$tree" "$2"
}
take "$tree/screenshots-prefix" '*StartUp*:*OverwriteChoicesCarry*:*TheSummaryLists*'
QUILLSPAN_TEST_DPI=144 take "$tree/screenshots-prefix-dpi144" 'DpiJourney.*'


"$root/scripts/collect-screenshots.sh" "$shots" "$docs"
