#!/usr/bin/env bash
# A package signed with a real Authenticode signature (osslsigncode, with a throw-away
# certificate made here) lists, verifies and extracts; the signature stays valid; and bytes
# appended behind the signature make every command refuse the file.
#
# usage: signed_package.sh PACKER
set -euo pipefail
packer=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-signed-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p entrada/sub/vazia
printf 'Leia-me\r\n' > entrada/leia.txt
head -c 150000 /dev/urandom > entrada/sub/dados.bin
: > entrada/sub/vazio.txt
"$packer" pack entrada -o pacote.exe --title "Pacote assinado" > /dev/null

openssl req -x509 -newkey rsa:2048 -nodes -keyout chave.pem -out certificado.pem -days 1 \
  -subj "/CN=Quillspan test" 2> /dev/null
osslsigncode sign -certs certificado.pem -key chave.pem -in pacote.exe -out assinado.exe \
  > /dev/null
osslsigncode verify -CAfile certificado.pem assinado.exe > verify.log 2>&1 ||
  fail "osslsigncode does not accept the signed package: $(cat verify.log)"

# The packer pads to 8 bytes, so the signing tool put its table right behind our trailer:
# the bytes before the table are the package's own, the PE headers' checksum and security
# directory aside.
unsigned_size=$(stat -c %s pacote.exe)
[ $((unsigned_size % 8)) -eq 0 ] || fail "the package is not padded to 8 bytes"
cmp -s <(tail -c +1025 pacote.exe) <(head -c "$unsigned_size" assinado.exe | tail -c +1025) ||
  fail "signing moved bytes of the package"

"$packer" list assinado.exe > list.out || fail "list refused the signed package"
grep -q "Pacote assinado" list.out || fail "list shows no title: $(cat list.out)"
grep -q 'sub\\dados.bin' list.out || fail "list misses a file: $(cat list.out)"
"$packer" verify assinado.exe > /dev/null || fail "verify refused the signed package"
"$packer" extract assinado.exe destino > /dev/null || fail "extract refused the signed package"
diff -r entrada destino || fail "the extracted tree differs from the packed one"

# A stub whose icon and version resource were rewritten signs and verifies the same way.
python3 -c '
import struct, sys
bitmap = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x80" * (16 * 16 * 4 + 64)
sys.stdout.buffer.write(struct.pack("<HHHBBBBHHII", 0, 1, 1, 16, 16, 0, 0, 1, 32, len(bitmap), 22) + bitmap)
' > marca.ico
"$packer" pack entrada -o marcado.exe --title "Pacote marcado" --icon marca.ico \
  --product-name "Marca" --product-version 1.0 --company "Companhia" > /dev/null ||
  fail "pack with an icon and a version failed"
osslsigncode sign -certs certificado.pem -key chave.pem -in marcado.exe -out marcado-assinado.exe \
  > /dev/null
osslsigncode verify -CAfile certificado.pem marcado-assinado.exe > verify.log 2>&1 ||
  fail "osslsigncode does not accept the package with a new icon: $(cat verify.log)"
"$packer" verify marcado-assinado.exe > /dev/null || fail "verify refused the signed package with a new icon"

cp assinado.exe anexado.exe
printf 'bytes behind the signature' >> anexado.exe
refused() {
  local status=0
  "$packer" "$@" > /dev/null 2> err.txt || status=$?
  [ "$status" -eq 1 ] || fail "$1 of a package with bytes after its signature: status $status"
  grep -q "certificate table" err.txt || fail "$1 gives no clear reason: $(cat err.txt)"
}
refused list anexado.exe
refused verify anexado.exe
refused extract anexado.exe destino2
[ ! -e destino2 ] || [ -z "$(ls -A destino2)" ] || fail "extract wrote from a refused package"
echo "signed package: ok"
