#!/usr/bin/env bash
# Photographs the folder tree in a window under Xvfb: drives with their labels, folders
# before files, shell icons, and a folder in the temporary folder selected.
#   tests/dirtree/screenshot.sh   (after make build) -> build/win/screenshots/dirtree.png
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/win
out=$build/screenshots
mkdir -p "$out"
marker=$out/.tree-shown
rm -f "$marker"

export QUILLSPAN_OWN_XVFB=1
"$root/scripts/with-xvfb.sh" bash -c '
  "$1/cmake/wine-run.sh" "$2/bin/dirtree_screenshot.exe" label
  # The running Wine session keeps the label it read at start; let it end.
  WINEPREFIX="$2/wineprefix" wineserver -w
  "$1/cmake/wine-run.sh" "$2/bin/dirtree_screenshot.exe" "Z:${3//\//\\}" &
  program=$!
  for _ in $(seq 1 200); do [ -e "$3" ] && break; sleep 0.1; done
  sleep 0.5
  import -window root "$4/dirtree.png"
  wait $program
' _ "$root" "$build" "$marker" "$out"
rm -f "$marker"
echo "$out/dirtree.png"
