#!/usr/bin/env bash
# make-seeds.sh QUILLSPAN SEED-DIR: real packages for the fuzzer to start from, packed by
# the build's own packer. Each carries a tiny stand-in for the stub, so that the fuzzer's
# inputs are mostly package: header, catalogue, payload and trailer.
set -euo pipefail
quillspan=$1
seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$seeds"

printf 'MZ' > "$work/stub"
head -c 62 /dev/zero >> "$work/stub"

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

for tree in empty one-file nested sizes; do
  make_tree "$tree"
  "$quillspan" pack "$work/$tree" -o "$seeds/$tree.pkg" --title "Semente $tree" \
    --stub "$work/stub" >/dev/null
done
"$quillspan" pack "$work/nested" -o "$seeds/nested-run.pkg" --title "Com programa" \
  --run setup.exe --wait --default-folder Destino --stub "$work/stub" >/dev/null
