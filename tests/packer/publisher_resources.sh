#!/usr/bin/env bash
# The icon and version resource that pack --icon and the version options write, read by
# binutils' own resource reader (windres) and PE dumper (objdump) rather than ours.
#
# usage: publisher_resources.sh PACKER WINDRES OBJDUMP
set -euo pipefail
packer=$1 windres=$2 objdump=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-resources-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir entrada
printf 'Leia-me\r\n' > entrada/leia.txt
# An icon of two bitmaps, 16 and 32 pixels.
python3 -c '
import struct, sys
images = [struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x80" * (s * s * 4 + s * 4)
          for s in (16, 32)]
out = struct.pack("<HHH", 0, 1, 2)
offset = 6 + 16 * 2
for s, image in zip((16, 32), images):
    out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
sys.stdout.buffer.write(out + b"".join(images))
' > marca.ico
"$packer" pack entrada -o pacote.exe --title "Pacote" --arch x64 --icon marca.ico \
  --product-name "Ferramenta Exemplo" --product-version 1.2.3.4 --company "Companhia" > /dev/null

"$windres" -i pacote.exe -O rc > recursos.rc 2> windres.err ||
  fail "windres cannot read the resources: $(cat windres.err)"
for expected in 'FILEVERSION 1, 2, 3, 4' 'PRODUCTVERSION 1, 2, 3, 4' \
                'VALUE "ProductName", "Ferramenta Exemplo"' 'VALUE "CompanyName", "Companhia"' \
                'VALUE "FileDescription", "Ferramenta Exemplo"' 'VALUE "ProductVersion", "1.2.3.4"' \
                'Has 2 elements' 'RT_MANIFEST' 'processorArchitecture=""amd64""'; do
  grep -qF "$expected" recursos.rc || fail "windres does not show $expected"
done

# The headers agree with the moved sections: the resource and relocation directories name
# the sections' own addresses, and the image ends where the last section does.
"$objdump" -h -p pacote.exe > cabecalhos.txt
base=$(awk '$1 == "ImageBase" { print $2 }' cabecalhos.txt)
rva() { printf '%016x' $((0x$(awk -v name="$1" '$1 ~ /^[0-9]+$/ && $2 == name { print $4 }' cabecalhos.txt) - 0x$base)); }
grep -qi "Entry 2 $(rva .rsrc) " cabecalhos.txt || fail "the resource directory is not at .rsrc"
grep -qi "Entry 5 $(rva .reloc) " cabecalhos.txt || fail "the relocation directory is not at .reloc"
reloc_size=$(awk '$1 ~ /^[0-9]+$/ && $2 == ".reloc" { print $3 }' cabecalhos.txt)
image_size=$(awk '$1 == "SizeOfImage" { print $2 }' cabecalhos.txt)
[ $(( (0x$(rva .reloc) + 0x$reloc_size + 0xFFF) / 0x1000 * 0x1000 )) -eq $((0x$image_size)) ] ||
  fail "SizeOfImage 0x$image_size does not end with the last section"
"$packer" verify pacote.exe > /dev/null || fail "verify refused the package"
echo "publisher resources: ok"
