#!/usr/bin/env bash
# configure-tree.sh DIR CMAKE-ARGS...: configures one build tree, afresh when what the tree
# holds cannot be trusted. A configure that failed (no compiler yet, say) leaves a cache
# with empty or wrong entries that later runs would keep, and a cache may name a compiler
# that is no longer installed; either way the tree is dropped and made anew, so a build
# gives the same bytes whatever an earlier run left behind.
set -euo pipefail

tree=$1
shift
cache=$tree/CMakeCache.txt

stale=
if [ -f "$cache" ]; then
  # Generation is the last step of a configure: without its output the last run failed.
  [ -f "$tree/Makefile" ] || stale="its last configure did not finish"
  for key in CMAKE_C_COMPILER CMAKE_CXX_COMPILER; do
    compiler=$(sed -n "s/^$key:[A-Z]*=//p" "$cache")
    if [ -n "$compiler" ] && ! command -v "$compiler" >/dev/null 2>&1; then
      stale="its cache names $compiler, which is not installed"
    fi
  done
fi
if [ -n "$stale" ]; then
  echo "configure: $tree is made afresh: $stale"
  rm -rf "$tree"
fi

mkdir -p "$tree"
if ! cmake -S "$(dirname "$0")/.." -B "$tree" "$@" >"$tree/configure.log" 2>&1; then
  cat "$tree/configure.log" >&2
  # Leave nothing that the next run could mistake for a configured tree: the cache and the
  # compiler detection go, the objects stay for the next good configure.
  rm -rf "$cache" "$tree"/CMakeFiles/[0-9]*
  exit 1
fi
