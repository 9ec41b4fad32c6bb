#!/usr/bin/env bash
# fresh-machine-check.sh bookworm|trixie [--refuse-i386]: proves the README's two commands on
# a machine that has nothing installed. Builds a minimal Debian 12 or 13 root (debootstrap
# --variant=minbase: no compiler, no make, no git) from this machine's own apt mirror, copies
# a clean clone of HEAD into it, and runs, inside a chroot, the README's test command and then
# its run command, each in mount and process namespaces of its own.
#
# --refuse-i386 imitates a machine whose kernel refuses 32-bit code: the commands also get a
# user namespace of their own, whose private binfmt_misc (Linux 6.7 on) hands every i386 ELF
# file to /bin/false, so install-deps.sh has to set up qemu's emulation there. The host's
# registrations are not touched.
# Run as root. Takes many minutes; not part of CI.
set -euo pipefail

usage() { echo "usage: fresh-machine-check.sh bookworm|trixie [--refuse-i386]" >&2; exit 2; }

# The magic and mask of an ELF32 i386 executable (as install-deps.sh registers qemu for).
i386_elf=':\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'

# Inside the namespaces: fresh-machine-check.sh --in-root ROOT REFUSE COMMAND mounts what
# the root needs and runs COMMAND in it. Every mount goes with the namespace.
if [ "${1:-}" = --in-root ]; then
  root=$2 refuse=$3 command=$4
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount --rbind /sys "$root/sys"
  if [ "$refuse" = yes ]; then
    mount -t binfmt_misc binfmt_misc "$root/proc/sys/fs/binfmt_misc"
    printf '%s' ":refuse-i386:M:${i386_elf}/bin/false:" >"$root/proc/sys/fs/binfmt_misc/register"
  fi
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/quillspan && $command"
fi

[ "$(id -u)" = 0 ] || { echo "fresh-machine-check: run as root (debootstrap, chroot, mount)" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)
suite=${1:-}
case $suite in bookworm | trixie) ;; *) usage ;; esac
refuse=no
case ${2:-} in
  "") ;;
  --refuse-i386) refuse=yes ;;
  *) usage ;;
esac

need=()
command -v debootstrap >/dev/null || need+=(debootstrap)
command -v git >/dev/null || need+=(git)
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

# The machine's own Debian mirror, from either style of apt source.
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /debian\/?$/ { print $2; exit }' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
[ -n "$mirror" ] || { echo "fresh-machine-check: no Debian mirror found in /etc/apt" >&2; exit 1; }

work=$(mktemp -d /var/tmp/quillspan-fresh.XXXXXX)
root=$work/root
# The logs outlive the root, which is deleted on the way out.
logs=${QUILLSPAN_FRESH_LOGS:-/var/tmp/quillspan-fresh-logs-$suite$([ $refuse = no ] || echo -refuse-i386)}
rm -rf "$logs"
mkdir -p "$logs"

mounts_under_root() {
  # Deepest first, so that nested mounts go before their parents.
  awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

cleanup() {
  local status=$?
  set +e
  # Whatever is still running inside the root (Xvfb, wineserver) holds its mounts.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  local m
  for _ in 1 2 3; do
    for m in $(mounts_under_root); do umount "$m" 2>/dev/null || umount -l "$m"; done
    [ -z "$(mounts_under_root)" ] && break
    sleep 1
  done
  # Never delete through a mount: a recursive delete through a bind mount of /dev or /sys
  # would damage this machine.
  if [ -n "$(mounts_under_root)" ]; then
    echo "fresh-machine-check: still mounted under $root, left in place:" >&2
    mounts_under_root >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$(date +%s)
echo "== debootstrap $suite from $mirror into $root$([ $refuse = no ] || echo ", i386 ELF files refused")"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 || {
  tail -n 20 "$logs/debootstrap.log" >&2
  exit 1
}
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

echo "== a clean clone of HEAD ($(git -C "$repo" rev-parse --short HEAD))"
git clone -q --no-hardlinks "$repo" "$root/root/quillspan"
# The shared documents sit beside the project, as in CI.
[ -d "$repo/../shared" ] && cp -r "$repo/../shared" "$root/root/shared"

# Runs "$@" as root of a user namespace of its own, every id mapped onto itself (so that
# the root's files keep their owners), with mount and process namespaces of its own too.
in_private_user_namespace() {
  local gate pid
  gate=$work/gate
  rm -f "$gate"
  mkfifo "$gate"
  # The child waits at the gate until its ids are mapped: only then does exec give it the
  # namespace's root powers.
  unshare --user --mount --pid --fork --kill-child \
    bash -c 'read -r _ <"$0" && exec "$@"' "$gate" "$@" &
  pid=$!
  while [ "$(readlink "/proc/$pid/ns/user")" = "$(readlink /proc/self/ns/user)" ]; do
    sleep 0.1
  done
  echo "0 0 4294967295" >"/proc/$pid/uid_map"
  echo "0 0 4294967295" >"/proc/$pid/gid_map"
  echo go >"$gate"
  wait "$pid"
}

in_root() {
  if [ $refuse = yes ]; then
    in_private_user_namespace "$repo/scripts/fresh-machine-check.sh" --in-root "$root" yes "$1"
  else
    unshare --mount --pid --fork --kill-child \
      "$repo/scripts/fresh-machine-check.sh" --in-root "$root" no "$1"
  fi
}

failed=0
for command in "./make.sh test" "./make.sh run"; do
  log=$logs/${command##* }.log
  echo "== $command"
  begun=$(date +%s)
  # In the background, so that an interrupt reaches the trap at once instead of after the
  # whole command.
  in_root "$command" >"$log" 2>&1 &
  if wait $!; then result=passed; else result=FAILED; failed=1; fi
  tail -n 15 "$log"
  echo "== $command: $result in $(( $(date +%s) - begun )) s"
  [ $failed = 0 ] || break
done
echo "== fresh-machine-check $suite$([ $refuse = no ] || echo " --refuse-i386"): $([ $failed = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - started )) s; logs in $logs"
exit $failed
