#!/usr/bin/env bash
# make run: packs samples/ into build/sample-package.exe and opens it under Wine.
# With a display the package runs there until it ends. Without one it runs on a private
# Xvfb inside Wine's own desktop (which draws window frames), a screenshot is left in
# build/sample-screenshot.png, and the package is then ended.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
stage=$build/sample
package=$build/sample-package.exe

rm -rf "$stage"
mkdir -p "$stage"
cp -r "$root/samples/content/." "$stage/"
cp "$build/win/bin/sample-setup.exe" "$stage/setup.exe"
# The packer's default stub is the x86 one, which Wine runs only where 32-bit programs run.
arch=x86
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  arch=x64
  echo "Wine cannot run 32-bit programs here: the package carries the x64 stub"
fi
"$build/bin/quillspan" pack "$stage" -o "$package" --title "Exemplo do Quillspan" \
  --run setup.exe --wait --arch "$arch"
echo "package: $package ($(stat -c %s "$package") bytes)"

# A prefix of its own, so that ending the package here touches nothing else.
export WINEPREFIX=$build/run-prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export LC_ALL=${QUILLSPAN_RUN_LOCALE:-pt_BR.UTF-8}
if [ ! -f "$WINEPREFIX/.quillspan-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  touch "$WINEPREFIX/.quillspan-ready"
fi

if [ -n "${DISPLAY:-}" ]; then
  wine "$package"
  exit 0
fi

shot=$build/sample-screenshot.png
QUILLSPAN_OWN_XVFB=1 "$root/scripts/with-xvfb.sh" bash -c '
  wine explorer /desktop=quillspan,1024x768 "$1" >/dev/null 2>&1 &
  for _ in $(seq 1 40); do
    sleep 0.5
    # The main window is up once the desktop shows more than one colour in its middle.
    if [ "$(import -window root -crop 420x440+302+164 -format %k info: 2>/dev/null || echo 1)" -gt 8 ]; then
      break
    fi
  done
  sleep 1
  import -window root "$2"
  wineserver -k || true
  wineserver -w || true
' run-sample "$package" "$shot"
echo "screenshot: $shot"
