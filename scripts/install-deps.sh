#!/usr/bin/env bash
# Installs what building, testing, `make run` and `make bench` call, on a Debian 12 machine
# (run as root). Does nothing when everything is already there, so every make target can
# call it.
#
#   install-deps.sh                 install what is missing
#   install-deps.sh --which TOOL... say which package provides each TOOL, and whether this
#                                   script installs it (exit 1 when one is not covered)
set -euo pipefail

packages=(
  # the build
  make cmake g++ googletest zlib1g-dev
  # the packer's translations: msgfmt compiles po/*.po, xgettext and msgmerge update them
  gettext
  # the packer's extract inflates with ISA-L when it is there (zlib otherwise)
  libisal-dev
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev
  # the x86 stub (libz-mingw-w64-dev above holds its zlib too)
  gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev
  # the Windows tests, `make run` and `make bench`: Wine on a private X display
  wine wine64 libwine fonts-wine xvfb xauth imagemagick imagemagick-6.q16 locales
  # the fuzzer: clang with libFuzzer and the sanitizers' runtimes
  clang libclang-rt-14-dev
  # the tests' helpers: the independent package reader, the small-drive mount, signing
  python3 python3-minimal mount util-linux osslsigncode openssl
  # `make package` (CPack's Debian package: dpkg-shlibdeps reads the packer's libraries, which
  # CPack picks out with file) and its test: the .deb unpacked with dpkg-deb, its man page
  # rendered by man with groff's warnings, the Windows zip's imports read by the MinGW objdump
  dpkg dpkg-dev libc-bin diffutils man-db groff-base file
  # `make bench`: the tools Quillspan is measured against
  zip unzip p7zip-full makeself tar gzip
)

# Whether this machine runs 32-bit x86 programs: a 93-byte i386 ELF that exits with 0. Some
# virtual machines run 64-bit code only ("Exec format error"), whatever the kernel's
# configuration says.
runs_32_bit_programs() {
  local probe status=0
  probe=$(mktemp)
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || status=1
  rm -f "$probe"
  return $status
}

# wine32 runs the x86 stub's journeys (32-bit Windows programs under WoW64). Where 32-bit
# programs cannot run it is left out: /usr/bin/wine would pick its loader first and fail
# for every program, 64-bit ones included; the x86 journeys are then skipped.
if runs_32_bit_programs; then packages+=(wine32:i386); fi

covers() {
  local p
  for p in "${packages[@]}"; do [ "${p%%:*}" = "$1" ] && return 0; done  # wine32:i386 too
  return 1
}

# The package that owns a program: dpkg knows it by the path it was installed under, which
# after the /usr merge may be /bin/x for /usr/bin/x. A shim outside dpkg (pyenv, say) is
# looked past to the system's own program of that name.
owner() {
  local candidates=("$1" "/usr/bin/${1##*/}" "/bin/${1##*/}" "/usr/sbin/${1##*/}" "/sbin/${1##*/}" "$(readlink -f "$1")")
  local c found
  for c in "${candidates[@]}"; do
    [ -e "$c" ] || continue
    for alias in "$c" "${c#/usr}" "/usr$c"; do
      found=$(dpkg -S "$alias" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$found" ] && { echo "$found"; return; }
    done
  done
}

if [ "${1:-}" = --which ]; then
  shift
  status=0
  for tool in "$@"; do
    path=$(command -v "$tool" 2>/dev/null) || { echo "$tool: not on this machine"; status=1; continue; }
    package=$(owner "$path")
    if [ -z "$package" ]; then
      echo "$tool: $path belongs to no Debian package"
      status=1
    elif covers "$package"; then
      echo "$tool: package $package, installed by this script"
    else
      echo "$tool: package $package, which this script does not install: add it to the list"
      status=1
    fi
  done
  exit $status
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package; its lists come with the update below.
  if [[ " ${missing[*]} " == *" wine32:i386 "* ]] &&
     ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Brazilian number and date formats in the Wine tests come from pt_BR; a double-byte ANSI
# code page (932) for the tests of names whose second byte looks like a backslash, from ja_JP.
for name in pt_BR ja_JP; do
  if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8$"; then
    sed -i "s/^# *\($name.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" >> /etc/locale.gen
    locale-gen >/dev/null
  fi
done
