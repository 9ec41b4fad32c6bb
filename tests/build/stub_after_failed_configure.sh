#!/usr/bin/env bash
# stub_after_failed_configure.sh SOURCE-DIR STUB: a stub tree whose first configure failed
# (its compiler missing) and whose second one succeeded builds the same stub, byte for
# byte, as the clean build. A failed configure once cached empty size flags, and the stub
# came out at twice its size with nothing said.
set -euo pipefail
source_dir=$1
reference=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

toolchain=-DCMAKE_TOOLCHAIN_FILE=$source_dir/cmake/mingw-w64-x86_64.cmake
stub_only=(-DQUILLSPAN_STUB_ONLY=ON -DCMAKE_BUILD_TYPE=MinSizeRel)

# Plain cmake, as a person would type it: the project must not depend on the wrapper.
if cmake -S "$source_dir" -B "$tree" "$toolchain" -DQUILLSPAN_MINGW_THREADS=absent \
     "${stub_only[@]}" >/dev/null 2>&1; then
  echo "a configure with a missing compiler succeeded" >&2
  exit 1
fi
cmake -S "$source_dir" -B "$tree" "$toolchain" -DQUILLSPAN_MINGW_THREADS=win32 \
  "${stub_only[@]}" >/dev/null 2>&1 || {
  # CMake refuses to change a tree's compiler; the wrapper the Makefile uses makes it afresh.
  "$source_dir/scripts/configure-tree.sh" "$tree" "$toolchain" -DQUILLSPAN_MINGW_THREADS=win32 \
    "${stub_only[@]}"
}
cmake --build "$tree" --target quillspan-stub -j "$(nproc)" >/dev/null
if ! cmp -s "$tree/bin/quillspan-stub.exe" "$reference"; then
  echo "stub after a failed configure: $(stat -c %s "$tree/bin/quillspan-stub.exe") bytes;" \
    "clean build: $(stat -c %s "$reference") bytes" >&2
  exit 1
fi
echo "same stub, $(stat -c %s "$reference") bytes"
