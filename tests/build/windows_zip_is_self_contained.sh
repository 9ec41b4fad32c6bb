#!/usr/bin/env bash
# windows_zip_is_self_contained.sh ZIP: the Windows packer's zip holds one folder named
# after itself with bin/quillspan.exe (and the licence and the CMake package), an x86-64 program that loads nothing but Windows' own
# DLLs (the MinGW runtime and zlib are linked in), and a read-me in Windows line endings
# that says how to run it.
set -euo pipefail
zip=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$zip: $*" >&2; exit 1; }

folder=$(basename "$zip" .zip)
# Translations may come along; nothing else does (no tests, no DLLs).
entries=$(unzip -Z1 "$zip" | grep -v -e '/$' -e "^$folder/share/locale/" | LC_ALL=C sort | tr '\n' ' ')
expected="$folder/LICENSE.txt $folder/README.txt $folder/bin/quillspan.exe $folder/lib/cmake/Quillspan/QuillspanConfig.cmake $folder/lib/cmake/Quillspan/QuillspanConfigVersion.cmake "
[ "$entries" = "$expected" ] || fail "holds \"$entries\", not \"$expected\""
unzip -q "$zip" -d "$work"
exe=$work/$folder/bin/quillspan.exe
readme=$work/$folder/README.txt

x86_64-w64-mingw32-objdump -f "$exe" | grep -q 'file format pei-x86-64' ||
  fail "quillspan.exe is not an x86-64 Windows program"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ -n "$dlls" ] || fail "quillspan.exe imports no DLL at all: objdump cannot read it"
runtime=$(grep -iE '^(lib.*|zlib1)\.dll$' <<<"$dlls" || true)
[ -z "$runtime" ] || fail "quillspan.exe needs DLLs a Windows machine lacks: $runtime"

lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$crlf" = "$lines" ] ||
  fail "README.txt has $crlf of $lines lines ending in CR LF"
grep -q 'quillspan.exe pack ' "$readme" || fail "README.txt does not show how to run it"
grep -q 'Permission is granted to anyone' "$work/$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"
echo "$(basename "$zip"): a static quillspan.exe and a CR LF read-me"
