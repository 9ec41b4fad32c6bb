#!/usr/bin/env bash
# stub_imports.sh OBJDUMP STUB: the stub imports from system libraries only. Anything else
# would be looked for beside the package first, before the restricted search applies.
# shell32 and ole32 are looked up when the folder tree asks for its icons, after the first
# paint: imported, they would put their loading (about 100 ms under Wine) before it.
set -euo pipefail
allowed=" advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "
status=0
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table read from $2" >&2; exit 1; }
for dll in $imports; do
  case "$allowed" in
    *" $dll "*) ;;
    *) echo "the stub imports $dll, which is not among the libraries it may import" >&2; status=1 ;;
  esac
done
echo "imports:" $imports
exit $status
