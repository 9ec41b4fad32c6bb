#!/usr/bin/env bash
# extract against what happens around it, with the real binary: a folder of the destination
# swapped for a link while the bodies are written, a link planted where a new folder is to
# go, the staging folder a killed run left, a folder that is a mount point, a read-only
# destination, and a reader of stdout that went away once the work was done. Each time
# nothing is written outside the destination, and the status says what happened.
#
# The races need no luck: the package ends with a large body, and the process is stopped
# (SIGSTOP) while it writes that body into staging, after every name was looked at and
# before anything is moved into place.
#
# usage: extract_races_and_leftovers.sh QUILLSPAN
set -euo pipefail
quillspan=$1
# shellcheck source=background_jobs.sh
source "$(dirname "$0")/background_jobs.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-extract-races-XXXXXX")
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

staging_left() { find "$1" -name '.quillspan-extract-*' -prune -print; }

# A body being written into staging, so the run is between its checks and its moves.
stop_in_last_body() {
  local dest=$1 pid=$2
  while kill -0 "$pid" 2>/dev/null &&
    [ -z "$(find "$dest" -path '*/.quillspan-extract-*/files/zz/large.bin*' -size +0 2>/dev/null)" ]; do
    :
  done
  kill -STOP "$pid" 2>/dev/null || true
}

# Folders a0, d1, new with small files, then zz/large.bin, the last body.
mkdir -p "$work/in/a0" "$work/in/d1" "$work/in/new" "$work/in/zz"
for f in 1 2 3; do
  echo "a0 $f" > "$work/in/a0/f$f.txt"
  echo "d1 $f" > "$work/in/d1/f$f.txt"
  echo "new $f" > "$work/in/new/f$f.txt"
done
head -c 300000000 /dev/zero > "$work/in/zz/large.bin"
"$quillspan" pack "$work/in" -o "$work/p.exe" --title t --level 1 > /dev/null
rm -f "$work/in/zz/large.bin"
mkdir -p "$work/outside"

# A folder that was there when looked at is swapped for a link to outside: while the last
# body is written, and between two moves into it (d1/f1.txt, file 3, is in place; a test
# hook stops the process there).
wait_until_stopped() {
  while [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != T ] && kill -0 "$1" 2>/dev/null; do
    :
  done
}
for when in "in the last body" "between moves"; do
  dest=$work/swapped
  rm -rf "$dest"
  mkdir -p "$dest/d1"
  echo "the user's" > "$dest/d1/mine.txt"
  if [ "$when" = "between moves" ]; then
    QUILLSPAN_TEST_STOP_AFTER_MOVE=3 start extract "$work/p.exe" "$dest" > /dev/null 2> "$work/err" &
    pid=$!
    wait_until_stopped $pid
    [ -e "$dest/d1/f1.txt" ] || fail "swapped folder $when: not stopped after d1/f1.txt"
  else
    start extract "$work/p.exe" "$dest" > /dev/null 2> "$work/err" &
    pid=$!
    stop_in_last_body "$dest" $pid
  fi
  mv "$dest/d1" "$dest/d1.moved"
  ln -s "$work/outside" "$dest/d1"
  kill -CONT $pid
  wait_for_end $pid
  [ $status = 4 ] || fail "swapped folder $when: exit $status, not 4: $(cat "$work/err")"
  grep -q "$dest/d1\" is a link" "$work/err" || fail "swapped folder $when: said $(cat "$work/err")"
  [ -z "$(ls -A "$work/outside")" ] || fail "swapped folder $when: written outside: $(ls "$work/outside")"
  [ "$(ls -A "$dest" | sort | tr '\n' ' ')" = "d1 d1.moved " ] ||
    fail "swapped folder $when: the destination holds $(ls -A "$dest")"
  [ "$(ls -A "$dest/d1.moved")" = mine.txt ] ||
    fail "swapped folder $when: d1 holds $(ls -A "$dest/d1.moved")"
done

# A new folder goes in with one rename; a link planted at its name is refused all the same,
# and the folder already moved (a0) goes back out.
dest=$work/planted
mkdir -p "$dest"
start extract "$work/p.exe" "$dest" > /dev/null 2> "$work/err" &
pid=$!
stop_in_last_body "$dest" $pid
ln -s "$work/outside" "$dest/new"
kill -CONT $pid
wait_for_end $pid
[ $status = 4 ] || fail "planted link: exit $status, not 4: $(cat "$work/err")"
grep -q "$dest/new\" is a link" "$work/err" || fail "planted link: said $(cat "$work/err")"
[ -z "$(ls -A "$work/outside")" ] || fail "planted link: written outside: $(ls "$work/outside")"
[ "$(ls -A "$dest")" = new ] || fail "planted link: the destination holds $(ls -A "$dest")"

# A killed run leaves its staging folder; the next run removes it and says so, and leaves
# one whose run is alive (its lock held) alone.
dest=$work/killed
mkdir -p "$dest"
start extract "$work/p.exe" "$dest" > /dev/null 2>&1 &
pid=$!
stop_in_last_body "$dest" $pid
kill -KILL $pid
wait_for_end $pid
[ -n "$(staging_left "$dest")" ] || fail "killed run: no staging folder to find"
mkdir -p "$dest/.quillspan-extract-1-0"
flock "$dest/.quillspan-extract-1-0/lock" sleep 60 > /dev/null 2>&1 &
holder=$!
while [ ! -e "$dest/.quillspan-extract-1-0/lock" ]; do sleep 0.01; done
status=0
"$quillspan" extract "$work/p.exe" "$dest" > /dev/null 2> "$work/err" || status=$?
kill -- -$holder  # its own process group (set -m): flock and its sleep
[ $status = 0 ] || fail "after a killed run: exit $status: $(cat "$work/err")"
[ "$(grep -c 'removed 1 staging folder' "$work/err")" = 1 ] ||
  fail "after a killed run: said $(cat "$work/err")"
[ "$(staging_left "$dest")" = "$dest/.quillspan-extract-1-0" ] ||
  fail "after a killed run: staging folders now: $(staging_left "$dest")"
cmp -s "$work/in/d1/f2.txt" "$dest/d1/f2.txt" || fail "after a killed run: not extracted"

# SIGTERM between two moves into place: the moves go on to the end, and the status is 0.
dest=$work/terminated
mkdir -p "$dest/d1"
QUILLSPAN_TEST_STOP_AFTER_MOVE=3 start extract "$work/p.exe" "$dest" > /dev/null 2> "$work/err" &
pid=$!
wait_until_stopped $pid
kill -TERM $pid
kill -CONT $pid
wait_for_end $pid
[ $status = 0 ] || fail "SIGTERM in the moves: exit $status, not 0: $(cat "$work/err")"
cmp -s "$work/in/new/f3.txt" "$dest/new/f3.txt" || fail "SIGTERM in the moves: not all moved"
[ -z "$(staging_left "$dest")" ] || fail "SIGTERM in the moves: left $(staging_left "$dest")"

# Ctrl-C while small bodies are being written by several threads: the destination, made
# by the run, is gone again.
mkdir -p "$work/many/s" "$work/fills"
head -c 20000000 /dev/urandom | split -b 1000 -a 5 - "$work/many/s/f"
"$quillspan" pack "$work/many" -o "$work/many.exe" --title t --level 1 > /dev/null
start extract "$work/many.exe" "$work/small/dest" > /dev/null 2>&1 &
pid=$!
while kill -0 $pid 2>/dev/null &&
  [ -z "$(find "$work/small" -path '*/files/s/*' -print -quit 2>/dev/null)" ]; do
  :
done
kill -STOP $pid 2>/dev/null || true
kill -INT $pid 2>/dev/null || true
kill -CONT $pid 2>/dev/null || true
wait_for_end $pid
[ $status = 130 ] || fail "interrupt in small bodies: exit $status, not 130"
[ ! -e "$work/small" ] || fail "interrupt in small bodies: left $(find "$work/small" | head -3)"

# Done, then the reader of stdout goes away: done is what the status says.
for command in extract pack; do
  rm -rf "$work/piped" "$work/piped.exe"
  if [ $command = extract ]; then
    set -- extract "$work/p.exe" "$work/piped"
  else
    set -- pack "$work/in/d1" -o "$work/piped.exe" --title t
  fi
  status=0
  "$quillspan" "$@" 2> "$work/err" | head -c 0 || true
  status=${PIPESTATUS[0]}
  [ "$status" = 0 ] || fail "$command | head -c 0: exit $status: $(cat "$work/err")"
done
[ -e "$work/piped.exe" ] || fail "pack | head -c 0: no package"

# A folder of the destination on another file system, and a destination that cannot be
# written: root only, for the mounts.
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$work/small" "$work/mounted/d1" "$work/readonly"
  mount -t tmpfs -o size=1m tmpfs "$work/mounted/d1" && mounted+=("$work/mounted/d1")
  echo "old f1" > "$work/mounted/d1/f1.txt"
  status=0
  "$quillspan" extract --overwrite "$work/p.exe" "$work/mounted" > /dev/null 2> "$work/err" ||
    status=$?
  [ $status = 0 ] || fail "mount point: exit $status: $(cat "$work/err")"
  cmp -s "$work/in/d1/f1.txt" "$work/mounted/d1/f1.txt" || fail "mount point: f1.txt not replaced"
  [ -z "$(staging_left "$work/mounted")" ] || fail "mount point: left $(staging_left "$work/mounted")"

  # Full there: the old file stays, and the reason is the system's.
  mkdir -p "$work/in2/d1"
  head -c 2000000 /dev/urandom > "$work/in2/d1/f1.txt"
  "$quillspan" pack "$work/in2" -o "$work/p2.exe" --title t > /dev/null
  status=0
  "$quillspan" extract --overwrite "$work/p2.exe" "$work/mounted" > /dev/null 2> "$work/err" ||
    status=$?
  [ $status = 4 ] || fail "full mount point: exit $status: $(cat "$work/err")"
  grep -q "\"$work/mounted/d1/f1.txt\" cannot be written: No space left on device" "$work/err" ||
    fail "full mount point: said $(cat "$work/err")"
  cmp -s "$work/in/d1/f1.txt" "$work/mounted/d1/f1.txt" || fail "full mount point: f1.txt changed"
  [ -z "$(staging_left "$work/mounted")" ] || fail "full mount point: left $(staging_left "$work/mounted")"

  # Many small bodies, written side by side by several threads, fill a disk: the one that
  # fails is named with the system's reason, and nothing of the package stays.
  mount -t tmpfs -o size=1m tmpfs "$work/fills" && mounted+=("$work/fills")
  echo "the user's" > "$work/fills/mine.txt"
  status=0
  "$quillspan" extract "$work/many.exe" "$work/fills" > /dev/null 2> "$work/err" || status=$?
  [ $status = 4 ] || fail "many small on a full disk: exit $status: $(cat "$work/err")"
  grep -Eq "\"$work/fills/s/f[a-z]+\" cannot be (written|created): No space left on device" \
    "$work/err" || fail "many small on a full disk: said $(cat "$work/err")"
  [ "$(ls -A "$work/fills")" = mine.txt ] ||
    fail "many small on a full disk: left $(ls -A "$work/fills")"

  mount -t tmpfs -o ro tmpfs "$work/readonly" && mounted+=("$work/readonly")
  status=0
  "$quillspan" extract "$work/p.exe" "$work/readonly" > /dev/null 2> "$work/err" || status=$?
  [ $status = 4 ] || fail "read-only: exit $status: $(cat "$work/err")"
  grep -q "\"$work/readonly\": Read-only file system" "$work/err" ||
    fail "read-only: said $(cat "$work/err")"
else
  echo "mount point and read-only destination: skipped (needs root to mount a tmpfs)"
fi

[ $failures = 0 ] && echo "extract races and leftovers: ok"
exit $((failures > 0))
