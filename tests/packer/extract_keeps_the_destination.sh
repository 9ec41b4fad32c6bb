#!/usr/bin/env bash
# extract on the unhappy paths, with the real binary: a disk that fills up, a hard link in
# the destination, Ctrl-C in the middle of a large body. Each time the files already there
# keep their bytes, nothing outside the destination changes, and no temporary file or
# staging folder is left. (A damaged package is verify_extract_test.cpp's.)
#
# usage: extract_keeps_the_destination.sh QUILLSPAN
set -euo pipefail
quillspan=$1
# shellcheck source=background_jobs.sh
source "$(dirname "$0")/background_jobs.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-extract-safety-XXXXXX")
small=$work/small
cleanup() {
  mountpoint -q "$small" 2>/dev/null && umount "$small"
  chattr -i "$work/stuck/sub/a.txt" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# What a folder holds, names, sizes and bytes, for a before-and-after comparison.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %n\n' | sort && find . -type f -print0 | sort -z |
    xargs -0r sha256sum)
}

no_staging_left() {
  local left
  left=$(find "$1" -name '.quillspan-extract-*' -o -name '*.tmp-*')
  [ -z "$left" ] || fail "$2: left behind: $left"
}

mkdir -p "$work/in/sub"
head -c 2000000 /dev/urandom > "$work/in/r.bin"
echo "new text" > "$work/in/sub/a.txt"
"$quillspan" pack "$work/in" -o "$work/p.exe" --title t --threads 2 > /dev/null

# A full disk, over an existing file: exit 4, and the old r.bin whole.
if [ "$(id -u)" = 0 ] && mkdir -p "$small" && mount -t tmpfs -o size=1m tmpfs "$small" 2>/dev/null; then
  head -c 300000 /dev/urandom > "$small/r.bin"
  mkdir "$small/sub" && echo "old text" > "$small/sub/a.txt"
  before=$(snapshot "$small")
  status=0
  "$quillspan" extract --overwrite "$work/p.exe" "$small" > /dev/null 2> "$work/err" || status=$?
  [ $status = 4 ] || fail "full disk: exit $status, not 4: $(cat "$work/err")"
  grep -q "\"$small/r.bin\" cannot be written: No space left on device" "$work/err" ||
    fail "full disk: said $(cat "$work/err")"
  [ "$(snapshot "$small")" = "$before" ] || fail "full disk: the destination changed"
  no_staging_left "$small" "full disk"
  umount "$small"
else
  echo "full disk: skipped (needs root to mount a tmpfs)"
fi

# A hard link in the destination: the file it shares its bytes with, outside, keeps them.
mkdir -p "$work/dest/sub" "$work/outside"
echo "outside" > "$work/outside/a.txt"
ln "$work/outside/a.txt" "$work/dest/sub/a.txt"
"$quillspan" extract --overwrite "$work/p.exe" "$work/dest" > /dev/null
[ "$(cat "$work/outside/a.txt")" = outside ] || fail "hard link: written through"
[ "$(cat "$work/dest/sub/a.txt")" = "new text" ] || fail "hard link: a.txt not replaced"
cmp -s "$work/in/r.bin" "$work/dest/r.bin" || fail "hard link: r.bin not extracted"
no_staging_left "$work/dest" "hard link"

# A move into place that fails after another succeeded (an immutable file, which even
# root cannot replace): the file already replaced gets its old bytes back.
mkdir -p "$work/stuck/sub"
echo "old r.bin" > "$work/stuck/r.bin"
echo "old text" > "$work/stuck/sub/a.txt"
if [ "$(id -u)" = 0 ] && chattr +i "$work/stuck/sub/a.txt" 2>/dev/null; then
  before=$(snapshot "$work/stuck")
  status=0
  "$quillspan" extract --overwrite "$work/p.exe" "$work/stuck" > /dev/null 2> "$work/err" || status=$?
  [ $status = 4 ] || fail "failed move: exit $status, not 4: $(cat "$work/err")"
  grep -q 'cannot be replaced' "$work/err" || fail "failed move: said $(cat "$work/err")"
  [ "$(snapshot "$work/stuck")" = "$before" ] || fail "failed move: the destination changed"
  no_staging_left "$work/stuck" "failed move"
  chattr -i "$work/stuck/sub/a.txt"
else
  echo "failed move: skipped (needs root and a file system with chattr)"
fi

# Ctrl-C in the middle of a large body, caught there by stopping the process first.
mkdir -p "$work/big"
head -c 400000000 /dev/zero > "$work/big/large.bin"
"$quillspan" pack "$work/big" -o "$work/big.exe" --title t --level 1 > /dev/null
rm -rf "$work/big"
mkdir -p "$work/target"
echo "the user's own" > "$work/target/large.bin"
before=$(snapshot "$work/target")
start extract --overwrite "$work/big.exe" "$work/target" > /dev/null 2>&1 &
pid=$!
partial=
while kill -0 $pid 2>/dev/null; do
  partial=$(find "$work/target" -path '*/.quillspan-extract-*/files/large.bin' -size +0 2>/dev/null | head -1)
  [ -n "$partial" ] && break
done
kill -STOP $pid 2>/dev/null || true
if [ -z "$partial" ]; then
  fail "interrupt: the body was never seen being written"
else
  size=$(stat -c %s "$partial")
  [ "$size" -lt 400000000 ] || fail "interrupt: caught after the body was whole"
fi
kill -INT $pid 2>/dev/null || true
kill -CONT $pid 2>/dev/null || true
wait_for_end $pid
[ $status = 130 ] || fail "interrupt: exit $status, not 130"
[ "$(snapshot "$work/target")" = "$before" ] || fail "interrupt: the destination changed"
no_staging_left "$work/target" "interrupt"

# The same, into a destination that did not exist: it is gone again.
start extract "$work/big.exe" "$work/new/dest" > /dev/null 2>&1 &
pid=$!
while kill -0 $pid 2>/dev/null && [ -z "$(find "$work/new" -path '*/.quillspan-extract-*/files/large.bin' -size +0 2>/dev/null)" ]; do :; done
kill -STOP $pid 2>/dev/null || true
kill -INT $pid 2>/dev/null || true
kill -CONT $pid 2>/dev/null || true
wait_for_end $pid
[ $status = 130 ] || fail "interrupt into a new folder: exit $status, not 130"
[ ! -e "$work/new" ] || fail "interrupt into a new folder: $(find "$work/new") left"

[ $failures = 0 ] && echo "extract keeps the destination: ok"
exit $((failures > 0))
