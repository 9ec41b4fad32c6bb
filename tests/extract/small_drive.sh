#!/usr/bin/env bash
# small_drive.sh mount|unmount PREFIX: a 64 KiB tmpfs seen by Wine as drive S:, so a test
# can fill a disk in the middle of a file. Needs root (mount); elsewhere it does nothing
# and the test that needs the drive skips itself.
set -u
action=$1
prefix=$2
mountpoint=$prefix.small-drive
link=$prefix/dosdevices/s:

case $action in
  mount)
    [ "$(id -u)" = 0 ] || exit 0
    [ -d "$prefix/dosdevices" ] || exit 0
    [ -e "$link" ] && exit 0
    mkdir -p "$mountpoint"
    mountpoint -q "$mountpoint" || mount -t tmpfs -o size=64k tmpfs "$mountpoint" 2>/dev/null || exit 0
    ln -s "$mountpoint" "$link"
    # The marker tells the test that S: is this small drive and not something else.
    echo quillspan > "$mountpoint/small-drive"
    ;;
  unmount)
    [ -L "$link" ] && [ "$(readlink "$link")" = "$mountpoint" ] && rm -f "$link"
    mountpoint -q "$mountpoint" 2>/dev/null && umount "$mountpoint"
    [ -d "$mountpoint" ] && rmdir "$mountpoint" 2>/dev/null
    exit 0
    ;;
esac
