#!/usr/bin/env bash
# pack with the real binary: stopped by each signal halfway through, it leaves no
# temporary file, keeps the old package and ends with 128 + the signal's number; given an
# output that is no regular file, it refuses with status 4 and leaves it alone; given a
# symbolic link, it writes the file the link names and keeps the link.
#
# usage: pack_interrupts_and_outputs.sh QUILLSPAN
set -euo pipefail
quillspan=$1
# shellcheck source=background_jobs.sh
source "$(dirname "$0")/background_jobs.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-pack-safety-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/in" "$work/out"
head -c 48000000 /dev/urandom > "$work/in/random.bin"
echo small > "$work/small.txt"

# signal, number: one line each.
while read -r signal number; do
  echo "the old package" > "$work/out/p.exe"
  start pack "$work/in" -o "$work/out/p.exe" --title t --threads 1 > /dev/null 2>&1 &
  pid=$!
  seen=
  while kill -0 $pid 2>/dev/null; do
    seen=$(find "$work/out" -name 'p.exe.tmp-*' -size +0 | head -1)
    [ -n "$seen" ] && break
  done
  # Stopped while it writes, then the signal, so that it comes in the middle.
  kill -STOP $pid 2>/dev/null || true
  [ -n "$seen" ] || fail "$signal: the package was never seen being written"
  kill -"$signal" $pid 2>/dev/null || true
  kill -CONT $pid 2>/dev/null || true
  wait_for_end $pid
  [ $status = $((128 + number)) ] || fail "$signal: exit $status, not $((128 + number))"
  [ "$(ls "$work/out")" = p.exe ] || fail "$signal: left behind: $(ls "$work/out")"
  [ "$(cat "$work/out/p.exe")" = "the old package" ] || fail "$signal: the old package changed"
done <<'EOF'
INT 2
TERM 15
HUP 1
PIPE 13
EOF

# Outputs that are no regular file: each is refused and stays what it was.
mkfifo "$work/out/fifo"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/out/socket"
kinds="fifo:p socket:s"
if [ "$(id -u)" = 0 ] && mknod "$work/out/null" c 1 3 2>/dev/null; then
  kinds="$kinds null:c"
else
  echo "character device: skipped (mknod needs root)"
fi
ln -s null "$work/out/link-to-null"
[ -e "$work/out/null" ] && kinds="$kinds link-to-null:l"
mkdir -p "$work/small-in" && echo x > "$work/small-in/x.txt"
for entry in $kinds; do
  name=${entry%%:*}
  type=${entry##*:}
  status=0
  "$quillspan" pack "$work/small-in" -o "$work/out/$name" --title t > /dev/null 2> "$work/err" ||
    status=$?
  [ $status = 4 ] || fail "$name: exit $status, not 4"
  grep -q "not a regular file" "$work/err" || fail "$name: said $(cat "$work/err")"
  case $type in
    l) [ -L "$work/out/$name" ] || fail "$name: the link was replaced" ;;
    c) [ -c "$work/out/$name" ] || fail "$name: the device was replaced" ;;
    p) [ -p "$work/out/$name" ] || fail "$name: the FIFO was replaced" ;;
    s) [ -S "$work/out/$name" ] || fail "$name: the socket was replaced" ;;
  esac
done
if ls "$work/out" | grep -q 'tmp-'; then fail "refusals left $(ls "$work/out")"; fi

# A symbolic link: the file it names gets the package, through a temporary file beside
# it; the link stays. A dangling link gives the name it points to.
mkdir -p "$work/real"
echo old > "$work/real/target.exe"
ln -s ../real/target.exe "$work/out/link.exe"
ln -s ../real/new.exe "$work/out/dangling.exe"
for link in link.exe dangling.exe; do
  "$quillspan" pack "$work/small-in" -o "$work/out/$link" --title t > /dev/null ||
    fail "$link: pack failed"
  [ -L "$work/out/$link" ] || fail "$link: the link was replaced"
  "$quillspan" verify "$work/out/$link" > /dev/null || fail "$link: no package behind it"
done
[ -f "$work/real/new.exe" ] || fail "dangling.exe: new.exe not made"
[ "$(ls "$work/real")" = "$(printf 'new.exe\ntarget.exe')" ] || fail "left in real/: $(ls "$work/real")"

[ $failures = 0 ] && echo "pack interrupts and outputs: ok"
exit $((failures > 0))
