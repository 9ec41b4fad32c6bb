#!/usr/bin/env bash
# Runs a command with a private Xvfb display, started here and stopped afterwards.
# An existing DISPLAY is used as it is, unless QUILLSPAN_OWN_XVFB is set.
# QUILLSPAN_XVFB_SCREEN: the screen, 1024x768x24 unless given.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && [ -z "${QUILLSPAN_OWN_XVFB:-}" ]; then
  exec "$@"
fi

# Xvfb picks a free display number itself (-displayfd) and writes it once it accepts
# connections. Choosing the number here by lock files was not enough: X's abstract sockets
# are shared by every chroot and worktree on the machine, so two test runs could end up on
# one server, and one run's end then broke the other's windows.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${QUILLSPAN_XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -f "$number_file"' EXIT
# A loaded machine can take many seconds to start it.
for _ in $(seq 1 600); do
  [ -s "$number_file" ] && break
  kill -0 $xvfb_pid 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$number_file" ] || { echo "with-xvfb: Xvfb gave no display within 60 s" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' < "$number_file")"
"$@"
