#!/usr/bin/env bash
# The packer speaks Brazilian Portuguese in a Portuguese locale and English in any other
# (C, a locale this machine has not generated, an unknown one): its help, an error message,
# a library's error text and a plural, from the catalogue the build put beside it.
#
# usage: translation_test.sh [RUNNER] PACKER   (RUNNER: cmake/wine-run.sh for quillspan.exe)
set -euo pipefail
runner=()
[ $# -eq 2 ] && runner=("$1") && shift
packer=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quillspan-translation-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"  # relative paths: the Windows build under Wine reads them the same

fail() { echo "FAILED: $*" >&2; exit 1; }

# Runs the packer in locale $1 (wine-run.sh takes it from QUILLSPAN_TEST_LOCALE); stdout and
# stderr go to out.txt and err.txt, the exit status to $status.
in_locale() {
  local locale=$1
  shift
  status=0
  env -u LANGUAGE -u LC_MESSAGES LC_ALL="$locale" LANG="$locale" QUILLSPAN_TEST_LOCALE="$locale" \
    "${runner[@]}" "$packer" "$@" > out.txt 2> err.txt || status=$?
  tr -d '\r' < out.txt > out && tr -d '\r' < err.txt > err
}
expect() {  # expect FILE TEXT WHAT
  grep -qF -- "$2" "$1" || fail "$3: no \"$2\" in $1: $(cat "$1")"
}

mkdir -p in/sub
printf 'um' > in/um.txt
printf 'x' > not-a-package.exe

for locale in pt_BR.UTF-8; do
  in_locale "$locale" --help
  [ "$status" -eq 0 ] || fail "$locale: --help exited with $status"
  expect out "uso: quillspan COMANDO [opções]" "$locale --help"
  expect out "empacota uma pasta num executável autoextraível" "$locale --help"
  in_locale "$locale" pack --help
  expect out "Estado de saída:" "$locale pack --help"
  in_locale "$locale" pack missing -o p.exe --title t
  [ "$status" -eq 3 ] || fail "$locale: a missing folder exited with $status"
  expect err "quillspan: a pasta de entrada \"missing\" não existe" "$locale missing folder"
  in_locale "$locale" list
  expect err "Use \"quillspan --help\" para ver os comandos." "$locale usage error"
  in_locale "$locale" verify not-a-package.exe
  expect err "quillspan: o arquivo \"not-a-package.exe\" não é um pacote Quillspan" \
    "$locale not a package"
  in_locale "$locale" pack in -o p.exe --title t
  expect out "p.exe: 1 arquivo e 1 pasta, 2 bytes comprimidos em " "$locale pack summary"
  expect out " KiB), " "$locale pack summary"
  expect out "pasta proposta: \"t\", segundo o título (--default-folder indica outra)" \
    "$locale pack summary"
  in_locale "$locale" list p.exe
  grep -qE '  [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}  um.txt' out ||
    fail "$locale list: no day/month/year date: $(cat out)"
  in_locale "$locale" verify p.exe
  expect out "ok, 1 arquivo, 1 pasta, 2 bytes" "$locale verify summary"
done

# en_US.UTF-8 may not be generated here; the packer must not fall back to anything else.
for locale in en_US.UTF-8 C xx_YY.UTF-8; do
  in_locale "$locale" --help
  [ "$status" -eq 0 ] || fail "$locale: --help exited with $status"
  expect out "usage: quillspan COMMAND [options]" "$locale --help"
  expect out "packs a folder into a self-extracting executable" "$locale --help"
  in_locale "$locale" pack missing -o p.exe --title t
  [ "$status" -eq 3 ] || fail "$locale: a missing folder exited with $status"
  expect err "quillspan: the input folder \"missing\" does not exist" "$locale missing folder"
  in_locale "$locale" pack in -o p.exe --title t
  expect out "p.exe: 1 file and 1 folder, 2 bytes compressed to " "$locale pack summary"
  expect out "); with the extractor (" "$locale pack summary"
  expect out " KiB), " "$locale pack summary"
  expect out "proposed folder: \"t\", after the title (--default-folder names another)" \
    "$locale pack summary"
  in_locale "$locale" list p.exe
  grep -qE '  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  um.txt' out ||
    fail "$locale list: no ISO 8601 date: $(cat out)"
done
echo "translation: ok"
