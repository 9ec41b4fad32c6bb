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
# The errors that say what to do, in each language, with their exit statuses.
mkdir -p -- -dist bin/x64 cp
printf 'a' > ./-dist/a.txt
printf 'MZ' > bin/x64/ffmpeg.exe
printf 'x' > "cp/日本語.txt"
expect_status() {  # expect_status STATUS WHAT
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1: $(cat err)"
}
errors() {  # errors LOCALE then, one a line: the texts expected, in the order of the cases below
  local locale=$1
  shift
  in_locale "$locale" pack -qo d.exe --title t -- -dist
  expect_status 0 "$locale pack -- -dist"
  in_locale "$locale" pack -qo d.exe --title t --mtime 2020-02-30 -- -dist
  expect_status 2 "$locale --mtime 2020-02-30"
  expect err "$1" "$locale --mtime 2020-02-30"
  size=$(stat -c %s d.exe)
  head -c $((size - 9)) d.exe > cut.exe
  in_locale "$locale" verify cut.exe
  expect_status 1 "$locale cut package"
  expect err "$2" "$locale cut package"
  grep -qE '(copy or download it again|copie-o ou baixe-o de novo)$' err ||
    fail "$locale cut package: no advice: $(cat err)"
  in_locale "$locale" pack bin -qo r.exe --title t --run 'x64\FFMPEG.EXE'
  expect_status 3 "$locale --run in the wrong case"
  expect err "$3" "$locale --run in the wrong case"
  in_locale "$locale" pack -o m4 --title t -- -dist
  expect_status 0 "$locale -o m4"
  expect err "$4" "$locale -o m4"
  in_locale "$locale" extract --skip-existing d.exe -- -dist
  expect_status 0 "$locale --skip-existing"
  expect out "$5" "$locale --skip-existing"
  in_locale "$locale" pack --help
  expect out "$6" "$locale --icon's help"
  if [ -n "$7" ]; then
    in_locale "$locale" pack cp -qo cp.exe --title t
    expect_status 3 "$locale a name outside the code page"
    expect err "$7" "$locale a name outside the code page"
  fi
}
errors pt_BR.UTF-8 \
  'quillspan: --mtime "2020-02-30": esse mês não tem dia 30' \
  'quillspan: o pacote "cut.exe" está danificado ou incompleto: ' \
  'quillspan: --run "x64\FFMPEG.EXE" não é um arquivo da pasta de entrada, mas "x64/ffmpeg.exe" é' \
  'quillspan: aviso: "m4" não termina em .exe' \
  '0 arquivo extraído em -dist, 1 arquivo existente mantido' \
  'um arquivo de'$'\n''                           ícone do Windows (.ico), não um arquivo PNG ou bitmap' \
  '  "日本語.txt": fora da página de código 1252'
[ ${#runner[@]} -eq 0 ] && native_only='  "日本語.txt": not in code page 1252' || native_only=
for locale in C xx_YY.UTF-8; do
  errors "$locale" \
    'quillspan: --mtime "2020-02-30": that month has no day 30' \
    'quillspan: the package "cut.exe" is damaged or incomplete: ' \
    'quillspan: --run "x64\FFMPEG.EXE" is not a file of the input folder, but "x64/ffmpeg.exe" is' \
    'quillspan: warning: "m4" does not end in .exe' \
    '0 files extracted to -dist, 1 existing file kept' \
    'a Windows icon'$'\n''                           file (.ico), not a PNG or bitmap file' \
    "$native_only"
done

echo "translation: ok"
