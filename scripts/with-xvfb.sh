#!/usr/bin/env bash
# Runs a command with a private Xvfb display, started here and stopped afterwards.
# An existing DISPLAY is used as it is.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && [ -z "${QUILLSPAN_OWN_XVFB:-}" ]; then
  exec "$@"
fi

display=
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"
"$@"
