#!/usr/bin/env bash
# Installs what building, testing, `make run` and `make bench` call, on Debian 12 (bookworm)
# or 13 (trixie) (run as root). Does nothing when everything is already there, so every make target can
# call it.
#
#   install-deps.sh                 install what is missing
#   install-deps.sh --which TOOL... say which package provides each TOOL, and whether this
#                                   script installs it (exit 1 when one is not covered)
#   install-deps.sh --runs-32-bit   say whether this machine runs 32-bit x86 programs,
#                                   natively or emulated (exit 1 when it does not)
set -euo pipefail

# One list for every release. "NEW|OLD" marks the few packages that were renamed: Debian 12
# has OLD, later releases NEW (see chosen_name).
packages=(
  # the build (and ninja-build: the CMake package's test builds a project with Ninja too)
  make cmake ninja-build g++ googletest zlib1g-dev
  # the native packer's SHA-256 (OpenSSL's libcrypto; the Windows build uses bcrypt.dll)
  libssl-dev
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
  wine wine64 libwine fonts-wine xvfb xauth imagemagick "imagemagick-7.q16|imagemagick-6.q16" locales
  # the fuzzer: clang with libFuzzer and the sanitizers' runtimes (those of the default
  # clang: 14 on Debian 12, 19 on 13)
  clang "libclang-rt-dev|libclang-rt-14-dev"
  # the tests' helpers: the independent package reader, the small-drive mount, signing
  python3 python3-minimal mount util-linux osslsigncode openssl
  # `make package` (CPack's Debian package: dpkg-shlibdeps reads the packer's libraries, which
  # CPack picks out with file) and its test: the .deb unpacked with dpkg-deb, its man page
  # rendered by man with groff's warnings, the Windows zip's imports read by the MinGW objdump
  dpkg dpkg-dev libc-bin diffutils man-db groff-base file
  # `make bench`: the tools Quillspan is measured against (7z: Debian 12's 7zip has 7zz only)
  zip unzip "7zip|p7zip-full" makeself tar gzip
  # `make bench`: GNU time, the peak memory of each tool apart from the script's own
  time
)

# The release decides between the names of a renamed package: Debian 12 (bookworm) has the
# old one; Debian 13 and what follows it (testing, sid, their derivatives) the new one.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
chosen_name() {
  local entry=$1
  [[ $entry == *"|"* ]] || { echo "$entry"; return; }
  if [ "$release" = bookworm ]; then echo "${entry#*|}"; else echo "${entry%%|*}"; fi
}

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

covers() {
  local entry alternative
  for entry in "${packages[@]}" wine32 qemu-user; do
    for alternative in ${entry//|/ }; do
      [ "${alternative%%:*}" = "$1" ] && return 0  # wine32:i386 too
    done
  done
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

if [ "${1:-}" = --runs-32-bit ]; then
  if runs_32_bit_programs; then echo "32-bit x86 programs run here"; exit 0; fi
  echo "32-bit x86 programs do not run here"
  exit 1
fi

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

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

updated=
install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || { apt-get update -q; updated=1; }
  apt-get install -y -q --no-install-recommends "$@"
}

missing=()
for entry in "${packages[@]}"; do
  p=$(chosen_name "$entry")
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  install_packages "${missing[@]}"
fi

# Where the kernel refuses i386 ELF files, qemu's user-mode emulation runs them, registered
# with binfmt_misc. qemu 10 is needed: 7.2 (Debian 12's own) lacks MAP_FIXED_NOREPLACE and
# takes about 45 s to start each 32-bit Wine process. Debian 12 gets it from
# bookworm-backports, on the same mirror as the release.
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
install_qemu() {
  if [ "$release" = bookworm ]; then
    installed qemu-user && [[ $(dpkg-query -W -f='${Version}' qemu-user) == *bpo* ]] && return
    if ! grep -rqs bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d/; then
      local mirror
      # The release's own mirror, from either style of apt source (either may be absent).
      mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources \
        2>/dev/null | head -n 1 || true)
      [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /debian\/?$/ { print $2; exit }' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
      echo "deb ${mirror:-http://deb.debian.org/debian} bookworm-backports main" \
        >/etc/apt/sources.list.d/bookworm-backports.list
      updated=
    fi
    echo "Installing: qemu-user from bookworm-backports"
    install_packages -t bookworm-backports qemu-user
  else
    installed qemu-user && return
    echo "Installing: qemu-user"
    install_packages qemu-user
  fi
}

# The magic and mask of an ELF32 i386 executable or shared object (qemu's own
# qemu-binfmt-conf.sh). The F flag opens the emulator now, so that it is found inside
# chroots and containers too. Not kept across reboots: done again on every run.
register_qemu_i386() {
  mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ -e "$binfmt/qemu-i386" ]; then
    grep -qx enabled "$binfmt/qemu-i386" && grep -qx "interpreter $qemu" "$binfmt/qemu-i386" &&
      grep -q '^flags: .*F' "$binfmt/qemu-i386" && return
    echo -1 >"$binfmt/qemu-i386"
  fi
  echo "Registering $qemu for i386 programs (binfmt_misc)"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':F' \
    >"$binfmt/register"
}

# wine32 runs the x86 stub's journeys (32-bit Windows programs under WoW64). It is installed
# only once 32-bit programs run, natively or emulated: where they cannot, /usr/bin/wine
# would pick its loader first and fail for every program, 64-bit ones included, and the
# x86 journeys fail, saying why.
if ! runs_32_bit_programs; then
  install_qemu
  register_qemu_i386
  if ! runs_32_bit_programs; then
    echo "install-deps: 32-bit programs still do not run (emulated by $qemu); wine32 is" \
      "left out and the x86 journeys will fail" >&2
  fi
fi
if runs_32_bit_programs && ! installed wine32:i386; then
  dpkg --print-foreign-architectures | grep -qx i386 || { dpkg --add-architecture i386; updated=; }
  echo "Installing: wine32:i386"
  install_packages wine32:i386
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
