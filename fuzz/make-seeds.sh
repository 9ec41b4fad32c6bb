#!/usr/bin/env bash
# make-seeds.sh KIND QUILLSPAN SEED-DIR: real inputs for a fuzzer to start from, made by the
# build's own packer or taken from the build.
#   package  packages: most behind a tiny stand-in for the stub, so that the inputs are
#            mostly package; one behind a small PE, and that one signed too
#   pe       each built stub with the built icon in front (pe_image_fuzzer's input), and
#            each with its language marker's entry damaged
#   mo       the built catalogues, and a few plural rules
set -euo pipefail
kind=$1
quillspan=$2
seeds=$3
build=$(cd "$(dirname "$quillspan")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$seeds"

make_tree() {
  local root=$work/$1
  mkdir -p "$root"
  case $1 in
    empty) ;;
    one-file) printf 'hello\r\n' > "$root/leia-me.txt" ;;
    nested)
      mkdir -p "$root/bin/lib" "$root/doc" "$root/vazia"
      printf 'setup' > "$root/setup.exe"
      seq 1 400 > "$root/bin/numbers.txt"
      printf '\x00\x01\x02' > "$root/bin/lib/data.bin"
      printf 'ação' > "$root/doc/ação.txt"
      ;;
    sizes)
      : > "$root/zero"
      head -c 4097 /dev/zero > "$root/zeros"
      seq 1 3000 | head -c 9000 > "$root/text"
      ;;
  esac
}

# A PE32+ of headers and one section, about 1 KB: enough for the readers that look at
# the image in front of a package (its sections' end, its security directory).
small_pe() {
  python3 - "$1" <<'PY'
import struct, sys
image = bytearray(0x600)
image[0:2] = b"MZ"
struct.pack_into("<I", image, 0x3C, 0x80)
image[0x80:0x84] = b"PE\0\0"
struct.pack_into("<HHIIIHH", image, 0x84, 0x8664, 1, 0, 0, 0, 240, 0x22)
opt = 0x98
struct.pack_into("<H", image, opt, 0x20B)
struct.pack_into("<II", image, opt + 32, 0x1000, 0x200)
struct.pack_into("<HH", image, opt + 48, 6, 0)
struct.pack_into("<III", image, opt + 56, 0x2000, 0x400, 0)
struct.pack_into("<H", image, opt + 68, 2)
struct.pack_into("<I", image, opt + 108, 16)
section = opt + 240
image[section:section + 8] = b".text\0\0\0"
struct.pack_into("<IIII", image, section + 8, 0x10, 0x1000, 0x200, 0x400)
struct.pack_into("<I", image, section + 36, 0x60000020)
image[0x400] = 0xC3
open(sys.argv[1], "wb").write(image)
PY
}

# The package IN stored again in format version 3, RequiredBytes and the sizes in 8 bytes
# (the packer writes that version only for content of 2 GiB or more); with CLAIM, its first
# file says it holds that many bytes, far more than the payload does.
version_three() {
  python3 - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
claim = int(sys.argv[3]) if len(sys.argv) > 3 else None
at = struct.unpack("<i", data[-4:])[0]
data_start = struct.unpack("<i", data[at:at + 4])[0]
assert data[at + 4:at + 12] == b"\x07version" and data[at + 12] == 2
required = struct.unpack("<i", data[at + 14:at + 18])[0]
p = at + 18
for _ in range(3):
    p += 1 + data[p]
texts = data[at + 18:p]
records = b""
while p < data_start:
    tag = data[p]
    p += 1
    if tag == 0:
        name = data[p:p + 1 + data[p]]
        p += len(name)
        size = struct.unpack("<i", data[p:p + 4])[0]
        if claim is not None:
            required, size, claim = required - size + claim, claim, None
        records += b"\x00" + name + struct.pack("<q", size) + data[p + 4:p + 8]
        p += 8
    elif tag == 1:
        records += b"\x01" + data[p:p + 1 + data[p]]
        p += 1 + data[p]
header = data[at + 4:at + 12] + b"\x03" + data[at + 13:at + 14] + struct.pack("<q", required) + texts
payload = data[data_start:-4].rstrip(b"\0")
package = data[:at] + struct.pack("<i", at + 4 + len(header) + len(records)) + header + records + payload
package += b"\0" * ((8 - (len(package) + 4) % 8) % 8) + struct.pack("<i", at)
open(sys.argv[2], "wb").write(package)
PY
}

# A package of version 3 stored again in version 4 (pack --split) with no side file: its
# table, which a mutation turns into one naming side files, before the trailer.
version_four() {
  python3 - "$@" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = struct.unpack("<i", data[-4:])[0]
data_start = struct.unpack("<i", data[at:at + 4])[0]
assert data[at + 4:at + 12] == b"\x07version" and data[at + 12] == 3
data[at + 12] = 4
payload = bytes(data[data_start:-4]).rstrip(b"\0")
package = bytes(data[:data_start]) + payload
table = struct.pack("<qi", len(payload), 0)
package += b"\0" * ((8 - (len(package) + len(table) + 4) % 8) % 8) + table + struct.pack("<i", at)
open(sys.argv[2], "wb").write(package)
PY
}

package_seeds() {
  printf 'MZ' > "$work/stub"
  head -c 62 /dev/zero >> "$work/stub"
  for tree in empty one-file nested sizes; do
    make_tree "$tree"
    "$quillspan" pack -q "$work/$tree" -o "$seeds/$tree.pkg" --title "Semente $tree" \
      --stub "$work/stub"
  done
  "$quillspan" pack -q "$work/nested" -o "$seeds/nested-run.pkg" --title "Com programa" \
    --run setup.exe --wait --default-folder Destino --stub "$work/stub"

  # usage: version_three IN OUT [CLAIM]
  version_three "$seeds/nested-run.pkg" "$seeds/nested-run-v3.pkg"
  version_three "$seeds/sizes.pkg" "$seeds/sizes-v3.pkg"
  version_three "$seeds/sizes.pkg" "$seeds/sizes-v3-claims-5G.pkg" $((5 << 30))
  # usage: version_four IN OUT
  version_four "$seeds/nested-run-v3.pkg" "$seeds/nested-run-v4.pkg"

  small_pe "$work/small.exe"
  "$quillspan" pack "$work/nested" -o "$seeds/behind-pe.exe" --title "Atrás de um PE" \
    --stub "$work/small.exe" >/dev/null
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
    -days 1 -subj "/CN=Quillspan fuzz seed" 2>/dev/null
  osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$seeds/behind-pe.exe" \
    -out "$seeds/signed.exe" >/dev/null
}

# A stub whose language marker's data entry points past the image, claims more bytes than
# the image holds, or is longer than any marker: the entry is the (RVA, size) pair that
# names the marker's bytes in the resource section.
damaged_marker() {
  python3 - "$@" <<'PY'
import struct, sys
stub, out, how = sys.argv[1], sys.argv[2], sys.argv[3]
image = bytearray(open(stub, "rb").read())
pe = struct.unpack_from("<I", image, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
opt = pe + 24
directories = opt + (112 if struct.unpack_from("<H", image, opt)[0] == 0x20B else 96)
rsrc_rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
for i in range(sections):
    va, raw_size, raw = struct.unpack_from("<III", image, opt + optional_size + 40 * i + 12)
    if va <= rsrc_rva < va + raw_size:
        break
marker = b"auto"  # the built stubs' marker (src/stub/resources/stub.rc)
at = image.find(marker, raw, raw + raw_size)
while at >= 0:
    entry = image.find(struct.pack("<II", va + at - raw, len(marker)), raw, raw + raw_size)
    if entry >= 0:
        break
    at = image.find(marker, at + 1, raw + raw_size)
assert at >= 0 and entry >= 0, "no marker entry"
rva, size = va + at - raw, len(marker)
rva, size = {"past-image": (0x7FFFFF00, size), "huge": (rva, 0x7FFFFFFF),
             "long": (rva, 17)}[how]
struct.pack_into("<II", image, entry, rva, size)
open(out, "wb").write(image)
PY
}

# The icon's length in 16 bits, the icon, the image.
pe_seeds() {
  local icon=$build/stub/resources/quillspan.ico
  small_pe "$work/small.exe"
  local marked=()
  for stub in "$build/bin/quillspan-stub.exe" "$build/bin/quillspan-stub-x86.exe"; do
    for how in past-image huge long; do
      damaged_marker "$stub" "$work/$(basename "$stub" .exe)-marker-$how.exe" "$how"
      marked+=("$work/$(basename "$stub" .exe)-marker-$how.exe")
    done
  done
  for stub in "$build/bin/quillspan-stub.exe" "$build/bin/quillspan-stub-x86.exe" \
    "$work/small.exe" "${marked[@]}"; do
    python3 - "$icon" "$stub" "$seeds/$(basename "$stub").seed" <<'PY'
import struct, sys
icon = open(sys.argv[1], "rb").read()
stub = open(sys.argv[2], "rb").read()
assert len(icon) < 0x10000
open(sys.argv[3], "wb").write(struct.pack("<H", len(icon)) + icon + stub)
PY
  done
}

mo_seeds() {
  for mo in "$build"/share/locale/*/LC_MESSAGES/*.mo; do
    cp "$mo" "$seeds/$(basename "$(dirname "$(dirname "$mo")")").mo"
  done
  printf 'n != 1' > "$seeds/rule-two"
  printf '(n==1 ? 0 : n%%10>=2 && n%%10<=4 && (n%%100<10 || n%%100>=20) ? 1 : 2)' \
    > "$seeds/rule-three"
  printf 'n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%%100>=3 && n%%100<=10 ? 3 : n%%100>=11 ? 4 : 5' \
    > "$seeds/rule-six"
}

"${kind}_seeds"
