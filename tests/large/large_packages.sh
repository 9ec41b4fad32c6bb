#!/usr/bin/env bash
# make test-large: packages of gigabytes, which the quick suite cannot afford. Each case
# makes its folder, packs it natively, verifies and extracts it natively byte for byte, runs
# it under Wine through both stubs (tests/e2e/large_journeys_test.cpp drives the windows),
# and deletes what it made before the next case begins, so the disk holds one case at a time
# (at most about 9 GB).
#
# usage: large_packages.sh SOURCE_ROOT BUILD_FOLDER   (under an X display: with-xvfb.sh)
set -euo pipefail
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
packer=$build/native/bin/quillspan
journeys=$build/win/tests/large_journeys.exe
windows_packer=$build/win/bin/quillspan.exe
wine_run=$root/cmake/wine-run.sh
prefix=$build/win/wineprefix
work=$(mktemp -d "${QUILLSPAN_LARGE_TMP:-${TMPDIR:-/tmp}}/quillspan-large-XXXXXX")
roomy_link=$prefix/dosdevices/t:
roomy_mount=$work/roomy

cleanup() {
  if [ -L "$roomy_link" ] && [ "$(readlink "$roomy_link")" = "$roomy_mount" ]; then rm -f "$roomy_link"; fi
  mountpoint -q "$roomy_mount" 2>/dev/null && umount "$roomy_mount"
  rm -rf "$work"
}
trap cleanup EXIT

GiB=$((1 << 30))
MiB=$((1 << 20))
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
step() { echo "== $* ($(date +%T))"; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Incompressible bytes, fast: AES-CTR of zeros (urandom is ten times slower).
random_file() {
  mkdir -p "$(dirname "$1")"
  openssl enc -aes-128-ctr -nosalt -pbkdf2 -pass pass:"$1" -in /dev/zero 2>/dev/null |
    head -c "$2" > "$1" || true
  [ "$(stat -c %s "$1")" = "$2" ] || { echo "could not make $1" >&2; exit 1; }
}

# A drive T: of 3 GiB for Wine, when we may mount: its free space lies past 2 GiB, above one
# package's needs and below the other's. Nothing is written to it.
room=
if [ "$(id -u)" = 0 ] && [ -d "$prefix/dosdevices" ] && [ ! -e "$roomy_link" ]; then
  mkdir -p "$roomy_mount"
  if mount -t tmpfs -o size=3g tmpfs "$roomy_mount" 2>/dev/null; then
    ln -s "$roomy_mount" "$roomy_link"
    room=$(df -B1 --output=avail "$roomy_mount" | tail -1 | tr -d ' ')
  fi
fi
[ -n "$room" ] || echo "note: no 3 GiB drive T: (needs root to mount): the free-space check is not run"

# check_natively PACKAGE SOURCE REQUIRED [VERSION]: list says version 3 and the whole figure, verify
# passes, and extract gives the source back byte for byte.
check_natively() {
  local package=$1 source=$2 required=$3 version=${4:-3}
  local listed
  listed=$("$packer" list "$package" --json) || { fail "list $package"; return; }
  grep -q "\"formatVersion\": $version" <<<"$listed" || fail "$package is not of version $version"
  grep -q "\"requiredBytes\": $required" <<<"$listed" || fail "$package does not need $required bytes"
  "$packer" verify "$package" --quiet || fail "verify $package"
  "$packer" extract "$package" "$work/native" --quiet || fail "extract $package"
  diff -r "$source" "$work/native" >/dev/null || fail "native extraction of $package differs"
  rm -rf "$work/native"
}

# through_stub PACKAGE SOURCE REQUIRED TITLE ARCH: the journey, then the files compared.
through_stub() {
  local package=$1 source=$2 required=$3 title=$4 arch=$5
  local destination=$work/destino
  mkdir -p "$destination/zz"
  : > "$destination/zz/vazio.txt"
  if ! QUILLSPAN_LARGE_PACKAGE=$(winpath "$package") QUILLSPAN_LARGE_REQUIRED=$required \
    QUILLSPAN_LARGE_TITLE=$title QUILLSPAN_LARGE_DESTINATION=$(winpath "$destination") \
    QUILLSPAN_LARGE_LAST_FILE=vazio.txt QUILLSPAN_E2E_ARCH=$arch \
    QUILLSPAN_LARGE_ROOMY=${room:+T:\\novo} QUILLSPAN_LARGE_ROOM=$room \
    "$wine_run" "$journeys" --gtest_brief=1; then
    fail "the journey through $package"
  fi
  diff -r "$source" "$destination" >/dev/null || fail "the stub's extraction of $package differs"
  rm -rf "$destination"
}

# Every case through both stubs, one package at a time.
pack_and_run() {
  local source=$1 required=$2 title=$3 level=$4
  for arch in x64 x86; do
    local package=$work/pacote-$arch.exe
    step "$title: pack and run, $arch"
    "$packer" pack "$source" -o "$package" --title "$title" --arch "$arch" --level "$level" \
      --quiet || { fail "pack $title $arch"; continue; }
    echo "package: $(stat -c %s "$package") bytes"
    if [ "$arch" = x64 ]; then
      check_natively "$package" "$source" "$required"
      # The Windows build of the packer reads it too (its long is 32 bits, its offsets not).
      "$wine_run" "$windows_packer" verify "$(winpath "$package")" --quiet ||
        fail "the Windows packer's verify of $package"
    fi
    through_stub "$package" "$source" "$required" "$title" "$arch"
    rm -f "$package"
  done
}

# 1. About 2.3 GiB that does not compress: the package file and its offsets pass 2 GiB.
step "incompressible content"
source=$work/incompressivel
random_file "$source/a/1.bin" $((2 * GiB + 200 * MiB + 13))
random_file "$source/a/2.bin" $((100 * MiB + 1))
mkdir -p "$source/zz" && : > "$source/zz/vazio.txt"
required=$((2 * GiB + 300 * MiB + 14))
pack_and_run "$source" $required "Grande" 1

# 2. Content that would make a file of 4 GiB or more: refused, with nothing written. The
#    same incompressible file twice more (hard links: deflate looks back 32 KiB only).
step "content past one executable"
big=$work/grande-demais
mkdir -p "$big" "$work/saida"
ln "$source/a/1.bin" "$big/1.bin"
ln "$source/a/1.bin" "$big/2.bin"
if "$packer" pack "$big" -o "$work/saida/demais.exe" --title Demais --level 1 --quiet \
  2>"$work/refusal.txt"; then
  fail "a package past 4 GiB was written"
else
  cat "$work/refusal.txt"
  grep -q "one executable can hold" "$work/refusal.txt" || fail "the refusal does not say why"
  grep -q -- "--split" "$work/refusal.txt" || fail "the refusal does not say what to do"
  [ -z "$(ls -A "$work/saida" 2>/dev/null)" ] || fail "the refused pack left $(ls -A "$work/saida")"
fi
rm -rf "$work/saida"

# 3. The same content with --split 1G: the package file and four side files of at most
#    1 GiB, read as one set natively and through both stubs.
step "content in side files"
mkdir -p "$big/zz" && : > "$big/zz/vazio.txt"
split_required=$((2 * (2 * GiB + 200 * MiB + 13)))
for arch in x64 x86; do
  package=$work/partes-$arch.exe
  step "side files: pack and run, $arch"
  "$packer" pack "$big" -o "$package" --title Partes --arch "$arch" --level 1 --split 1G \
    --quiet || { fail "pack --split 1G $arch"; continue; }
  for part in "$package" "$work/partes-$arch".00[1-9]; do
    [ "$(stat -c %s "$part")" -le $GiB ] || fail "$part is larger than --split 1G"
  done
  [ -e "$work/partes-$arch.004" ] && [ ! -e "$work/partes-$arch.006" ] ||
    fail "unexpected side files: $(ls "$work")"
  if [ "$arch" = x64 ]; then
    check_natively "$package" "$big" "$split_required" 4
  fi
  through_stub "$package" "$big" "$split_required" Partes "$arch"
  rm -f "$package" "$work/partes-$arch".00[1-9]
done
rm -rf "$big"

# The largest content of version 2, 2 GiB less a byte, makes a package file past 2 GiB:
# still version 2, as before version 3 existed, and read in 64 bits.
step "the largest content of version 2"
edge=$work/borda
mkdir -p "$edge"
head -c $((2 * GiB - 1)) "$source/a/1.bin" > "$edge/1.bin"
"$packer" pack "$edge" -o "$work/borda.exe" --title Borda --level 1 --quiet || fail "pack the edge"
[ "$(stat -c %s "$work/borda.exe")" -gt $((2 * GiB)) ] || fail "the edge's package is below 2 GiB"
check_natively "$work/borda.exe" "$edge" $((2 * GiB - 1)) 2
rm -rf "$edge" "$work/borda.exe"

# 3. About 3 GiB, signed with osslsigncode: the certificate table follows the package, and
#    every reader finds the trailer before it. The digest osslsigncode recomputes must match
#    the signed one (the chain of a certificate made here is trusted by nobody).
step "signed package of 3 GiB"
random_file "$source/a/3.bin" $((700 * MiB + 3))
required=$((required + 700 * MiB + 3))
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 1 -subj "/CN=Quillspan test-large" 2>/dev/null
"$packer" pack "$source" -o "$work/unsigned.exe" --title Assinado --arch x64 --level 1 \
  --quiet ||
  fail "pack the package to sign"
if osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/unsigned.exe" \
  -out "$work/assinado.exe" >/dev/null; then
  rm -f "$work/unsigned.exe"
  echo "signed package: $(stat -c %s "$work/assinado.exe") bytes"
  # verify fails on the untrusted chain itself; only the two digests are read.
  digests=$( (osslsigncode verify -in "$work/assinado.exe" 2>&1 || true) |
    grep -E '^(Current|Calculated) message digest' | awk '{print $NF}' | sort -u)
  [ "$(wc -l <<<"$digests")" = 1 ] && [ -n "$digests" ] || fail "the signature's digest does not match the file"
  check_natively "$work/assinado.exe" "$source" "$required"
  through_stub "$work/assinado.exe" "$source" "$required" Assinado x64
else
  fail "osslsigncode could not sign a package of $(stat -c %s "$work/unsigned.exe") bytes"
fi
rm -rf "$source" "$work/unsigned.exe" "$work/assinado.exe"

# 4. 5 GiB that compresses into a few megabytes: sizes past 4 GiB in a package far below
#    2 GiB. Sparse files: zeros, with a few bytes of their own at far places.
step "compressible content"
source=$work/compressivel
mkdir -p "$source/a" "$source/zz"
truncate -s $((3 * GiB)) "$source/a/1.bin"
truncate -s $((2 * GiB)) "$source/a/2.bin"
for at in 0 $((GiB + 7)) $((3 * GiB - 1)); do
  printf 'q' | dd of="$source/a/1.bin" bs=1 seek=$at conv=notrunc status=none
done
printf 'fim' | dd of="$source/a/2.bin" bs=1 seek=$((2 * GiB - 3)) conv=notrunc status=none
: > "$source/zz/vazio.txt"
pack_and_run "$source" $((5 * GiB)) "Compressivel" 9
rm -rf "$source"

if [ $failures -ne 0 ]; then
  echo "test-large: $failures failure(s)" >&2
  exit 1
fi
echo "test-large: ok"
