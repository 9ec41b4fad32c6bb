#!/usr/bin/env bash
# Packages made with --split: the set of side files beside the package lists, verifies and
# extracts byte for byte; a side file removed, cut short or changed by one byte is named by
# verify (exit 1) and extract, which then writes nothing; content that fits the package
# file makes no side file; an interrupted pack leaves no side file; a signed package still
# reads its side files.
#
# usage: split_package.sh PACKER
set -euo pipefail
packer=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-split-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }

# 3.5 MB that do not compress, split at 1 MiB: the package file and three side files.
mkdir -p entrada/sub
head -c 3500000 /dev/urandom > entrada/grande.bin
printf 'ok\n' > entrada/sub/a.txt
mkdir saida
"$packer" pack entrada -o saida/pacote.exe --title "Pacote dividido" --split 1M > pack.out ||
  fail "pack --split failed"
grep -q "3 side files beside the package: saida/pacote.001 to saida/pacote.003" pack.out ||
  fail "the summary does not name the side files: $(cat pack.out)"
[ "$(ls saida)" = "$(printf 'pacote.001\npacote.002\npacote.003\npacote.exe')" ] ||
  fail "unexpected files: $(ls saida)"
for f in saida/*; do
  [ "$(stat -c %s "$f")" -le 1048576 ] || fail "$f is larger than --split"
done
[ "$(stat -c %s saida/pacote.001)" -eq 1048576 ] || fail "a side file before the last is not full"

"$packer" list saida/pacote.exe > list.out || fail "list refused the set"
grep -q "Format version: 4" list.out || fail "list: $(cat list.out)"
grep -q "Side file: saida/pacote.003, " list.out || fail "list shows no side file: $(cat list.out)"
"$packer" verify saida/pacote.exe > /dev/null || fail "verify refused the set"
"$packer" extract saida/pacote.exe destino > /dev/null || fail "extract refused the set"
cmp entrada/grande.bin destino/grande.bin || fail "extract changed the content"
cmp entrada/sub/a.txt destino/sub/a.txt || fail "extract changed the content"

# Each damage to the second side file, made on a copy of the set.
damage() {
  case $1 in
    removed) rm copia/pacote.002 ;;
    short) truncate -s -1 copia/pacote.002 ;;
    changed) printf '\x5a' | dd of=copia/pacote.002 bs=1 seek=1000 conv=notrunc status=none
             # one byte that differs from what was there
             if cmp -s copia/pacote.002 saida/pacote.002; then
               printf '\x5b' | dd of=copia/pacote.002 bs=1 seek=1000 conv=notrunc status=none
             fi ;;
  esac
}
declare -A reason=(
  [removed]="of the package is missing or cannot be read"
  [short]="has 1048575 bytes, but the package records 1048576"
  [changed]="does not hold the bytes the package records"
)
for kind in removed short changed; do
  rm -rf copia destino2 && cp -r saida copia
  damage "$kind"
  status=0
  "$packer" verify copia/pacote.exe > /dev/null 2> verify.err || status=$?
  [ $status -eq 1 ] || fail "$kind: verify exits $status, not 1"
  grep -q "the side file \"copia/pacote.002\" ${reason[$kind]}" verify.err ||
    fail "$kind: verify does not name the side file: $(cat verify.err)"
  status=0
  "$packer" extract copia/pacote.exe destino2 > /dev/null 2> extract.err || status=$?
  [ $status -ne 0 ] || fail "$kind: extract succeeded"
  grep -q 'copia/pacote.002' extract.err || fail "$kind: extract: $(cat extract.err)"
  [ ! -e destino2 ] || fail "$kind: extract wrote something"
done

# A side file renamed with the package goes along: the names follow the package's.
rm -rf copia && cp -r saida copia
for f in copia/pacote.*; do mv "$f" "${f/pacote/outro}"; done
"$packer" verify copia/outro.exe > /dev/null || fail "a set renamed together does not verify"

# Content that fits the package file: version 4, no side file, and it reads as one file.
mkdir -p pequeno/in pequeno/out
printf 'pouco\n' > pequeno/in/a.txt
"$packer" pack pequeno/in -o pequeno/out/p.exe --title P --split 1M > /dev/null
[ "$(ls pequeno/out)" = "p.exe" ] || fail "side files for content that fits: $(ls pequeno/out)"
"$packer" list pequeno/out/p.exe | grep -q "Format version: 4" || fail "not version 4"
"$packer" verify pequeno/out/p.exe > /dev/null || fail "a split package without side files"
# Without --split the same folder keeps its version 2.
"$packer" pack pequeno/in -o pequeno/v2.exe --title P > /dev/null
"$packer" list pequeno/v2.exe | grep -q "Format version: 2" || fail "without --split: not 2"

# Sizes the option refuses, before anything is written.
for size in 1048575 0 -5 1X 5G 1.5M; do
  status=0
  "$packer" pack entrada -o recusado.exe --title R --split "$size" > /dev/null 2> split.err ||
    status=$?
  [ $status -eq 2 ] || fail "--split $size: exit $status: $(cat split.err)"
  grep -q -- "--split expects a size" split.err || fail "--split $size: $(cat split.err)"
done
ls recusado.* > /dev/null 2>&1 && fail "a refused pack left files"

# Interrupted once side files are being written: none of them is left, nor the package.
quillspan=$packer
# shellcheck source=background_jobs.sh
source "$here/background_jobs.sh"
mkdir -p grande/in grande/out
head -c 40000000 /dev/urandom > grande/in/random.bin
start pack grande/in -o grande/out/p.exe --title t --threads 1 --split 1M > /dev/null 2>&1 &
pid=$!
seen=
while kill -0 $pid 2>/dev/null; do
  seen=$(find grande/out -name 'p.003.tmp-*' -size +0 | head -1)
  [ -n "$seen" ] && break
done
kill -STOP $pid 2>/dev/null || true
[ -n "$seen" ] || fail "the third side file was never seen being written"
kill -INT $pid 2>/dev/null || true
kill -CONT $pid 2>/dev/null || true
wait_for_end $pid
[ "$status" = 130 ] || fail "interrupted: exit $status, not 130"
[ -z "$(ls grande/out)" ] || fail "an interrupted pack left: $(ls grande/out)"
rm -rf grande

# Signed, the package keeps its side files' table inside the signature, and still reads.
if command -v osslsigncode > /dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout chave.pem -out certificado.pem -days 1 \
    -subj "/CN=Quillspan test" 2> /dev/null
  osslsigncode sign -certs certificado.pem -key chave.pem -in saida/pacote.exe \
    -out assinado.exe > /dev/null
  mv assinado.exe saida/pacote.exe
  "$packer" verify saida/pacote.exe > /dev/null || fail "verify refused the signed set"
  rm -rf destino && "$packer" extract saida/pacote.exe destino > /dev/null ||
    fail "extract refused the signed set"
  cmp entrada/grande.bin destino/grande.bin || fail "the signed set extracts otherwise"
fi
echo "split packages: ok"
