#!/usr/bin/env bash
# Fails when an #include in src/ goes against the layers that CMake declares.
#
# Each folder of src/ with a CMakeLists.txt is one layer, and so is each room of a folder
# that has its own (src/packer/cli, src/packer/pack, ...). Its CMakeLists.txt declares its
# libraries and, in target_link_libraries, the libraries of other layers it may use. A file
# in layer A may include "B/..." (or "B/room/...") only when a library of A links a library
# of B directly. Includes without a folder (`#include "x.h"`) stay within the file's layer.
#
#   layers_test.sh [SRC]        check SRC (default: the src/ beside this script)
#   layers_test.sh --self-test  check that a tree with a wrong include is caught
set -euo pipefail

check() {
  local src=$1
  declare -A folder_of=()  # library -> folder
  declare -A allowed=()    # "A B" -> 1 when folder A may include folder B
  local cmake dir lib
  for cmake in "$src"/*/CMakeLists.txt "$src"/*/*/CMakeLists.txt; do
    [[ -f $cmake ]] || continue
    dir=${cmake%/CMakeLists.txt}
    dir=${dir#"$src"/}
    for lib in $(tr '\n' ' ' <"$cmake" | grep -oE 'add_(library|executable)\( *[A-Za-z0-9_-]+' |
                 sed -E 's/.*\( *//'); do
      folder_of[$lib]=$dir
    done
  done
  for cmake in "$src"/*/CMakeLists.txt "$src"/*/*/CMakeLists.txt; do
    [[ -f $cmake ]] || continue
    dir=${cmake%/CMakeLists.txt}
    dir=${dir#"$src"/}
    while read -r call; do
      for lib in $call; do
        [[ -n ${folder_of[$lib]:-} ]] && allowed["$dir ${folder_of[$lib]}"]=1
      done
    done < <(tr '\n' ' ' <"$cmake" | grep -oE 'target_link_libraries\([^)]*\)' |
             sed -E 's/target_link_libraries\( *[A-Za-z0-9_-]+//; s/[()]//g')
  done

  # The layer of a folder: the nearest one at or above it that has a CMakeLists.txt.
  layer_of() {
    local at=$1
    while [[ $at == */* && ! -f $src/$at/CMakeLists.txt ]]; do at=${at%/*}; done
    echo "$at"
  }
  local failures=0 file from line target
  while IFS= read -r file; do
    from=${file%/*}
    from=$(layer_of "${from#"$src"/}")
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%\"*}
      [[ $target == */* ]] || continue
      # "packer/cli/x.h" names the room packer/cli; "package/x.h" the folder package.
      if [[ $target == */*/* && -f $src/${target%/*}/CMakeLists.txt ]]; then
        target=${target%/*}
      else
        target=${target%%/*}
      fi
      [[ -d $src/$target ]] || continue
      [[ $target == "$from" ]] && continue
      if [[ -z ${allowed["$from $target"]:-} ]]; then
        echo "${file#"$src"/}: includes $target/, which $from/ does not link: $line"
        failures=$((failures + 1))
      fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \))
  if ((failures > 0)); then
    echo "$failures include(s) against the declared layers"
    return 1
  fi
  echo "every include in $src follows the declared layers"
}

self_test() {
  local tree
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree/low" "$tree/high"
  echo 'add_library(low STATIC a.cpp)' >"$tree/low/CMakeLists.txt"
  printf 'add_library(high STATIC b.cpp)\ntarget_link_libraries(high PUBLIC\n  low)\n' \
    >"$tree/high/CMakeLists.txt"
  echo '#include "low/a.h"' >"$tree/high/b.cpp"
  echo '#include "a.h"' >"$tree/low/a.cpp"
  check "$tree" >/dev/null || { echo "self-test: a declared include was refused"; return 1; }
  echo '#include "high/b.h"' >>"$tree/low/a.cpp"
  if check "$tree" >/dev/null; then
    echo "self-test: an include against the layers went unnoticed"
    return 1
  fi
  # Rooms of one folder are layers too.
  sed -i '$d' "$tree/low/a.cpp"
  mkdir -p "$tree/top/up" "$tree/top/down"
  echo 'add_library(up STATIC u.cpp)' >"$tree/top/up/CMakeLists.txt"
  printf 'add_library(down STATIC d.cpp)\ntarget_link_libraries(down PUBLIC low)\n' \
    >"$tree/top/down/CMakeLists.txt"
  echo '#include "low/a.h"' >"$tree/top/down/d.cpp"
  echo '#include "top/up/u.h"' >"$tree/top/up/u.cpp"
  check "$tree" >/dev/null || { echo "self-test: a room's own include was refused"; return 1; }
  echo '#include "top/up/u.h"' >>"$tree/top/down/d.cpp"
  if check "$tree" >/dev/null; then
    echo "self-test: an include against the rooms went unnoticed"
    return 1
  fi
  echo "self-test passed"
}

if [[ ${1:-} == --self-test ]]; then
  self_test
else
  check "${1:-$(cd "$(dirname "$0")/../src" && pwd)}"
fi
