#!/usr/bin/env bash
# fresh-machine-check.sh: proves the README's two commands on a machine that has nothing
# installed. Builds a minimal Debian 12 root (debootstrap --variant=minbase: no compiler, no
# make, no git) from this machine's own apt source, copies a clean clone of HEAD into it, and
# runs, inside a chroot, the README's test command and then its run command.
# Run as root. Takes many minutes; not part of CI.
set -euo pipefail

[ "$(id -u)" = 0 ] || { echo "fresh-machine-check: run as root (debootstrap, chroot, mount)" >&2; exit 1; }
repo=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm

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
logs=${QUILLSPAN_FRESH_LOGS:-/var/tmp/quillspan-fresh-logs}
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
echo "== debootstrap $suite from $mirror into $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 || {
  tail -n 20 "$logs/debootstrap.log" >&2
  exit 1
}
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

echo "== a clean clone of HEAD ($(git -C "$repo" rev-parse --short HEAD))"
git clone -q --no-hardlinks "$repo" "$root/root/quillspan"
# The shared documents sit beside the project, as in CI.
[ -d "$repo/../shared" ] && cp -r "$repo/../shared" "$root/root/shared"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"
mount --bind /sys "$root/sys"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/quillspan && $1"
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
echo "== fresh-machine-check: $([ $failed = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - started )) s; logs in $logs"
exit $failed
