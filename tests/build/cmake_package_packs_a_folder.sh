#!/usr/bin/env bash
# A publisher's CMake project outside the tree, against an installed prefix: find_package
# finds the packer, quillspan_add_package() packs a folder, the package verifies and holds
# the folder, and a changed file packs it again.
# Usage: cmake_package_packs_a_folder.sh BUILD_TREE
set -euo pipefail
build_tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_tree" --prefix "$work/prefix" >/dev/null

mkdir -p "$work/project/dist/docs"
printf 'setup\n' >"$work/project/dist/setup.exe"
printf 'read me\n' >"$work/project/dist/docs/readme.txt"
printf 'symbols\n' >"$work/project/dist/setup.pdb"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(publisher NONE)
find_package(Quillspan 0.1 CONFIG REQUIRED)
quillspan_add_package(setup-package INPUT dist OUTPUT out/MyApp-setup.exe
                      TITLE "MyApp 1.0" RUN setup.exe WAIT ARCH x64 LEVEL 6
                      LANGUAGE en EXCLUDE "*.pdb")
CMAKE

cmake -S "$work/project" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
package=$work/build/out/MyApp-setup.exe
quillspan=$work/prefix/bin/quillspan
"$quillspan" verify "$package" >/dev/null
listing=$("$quillspan" list --json "$package")
for name in readme.txt '"program": "setup.exe"' '"waitForProgram": true' '"language": "en"'; do
  grep -qF "$name" <<<"$listing" || { echo "the package lacks $name: $listing" >&2; exit 1; }
done
! grep -qF setup.pdb <<<"$listing" || { echo "EXCLUDE left setup.pdb in" >&2; exit 1; }

# A changed input packs again; an unchanged one does not.
before=$(stat -c %Y.%s "$package")
sleep 1
cmake --build "$work/build" >/dev/null
[ "$(stat -c %Y.%s "$package")" = "$before" ] || { echo "repacked with nothing changed" >&2; exit 1; }
printf 'read me again, longer\n' >"$work/project/dist/docs/readme.txt"
cmake --build "$work/build" >/dev/null
[ "$(stat -c %Y.%s "$package")" != "$before" ] || { echo "not repacked after a change" >&2; exit 1; }
"$quillspan" extract "$package" "$work/extracted" >/dev/null
cmp "$work/extracted/docs/readme.txt" "$work/project/dist/docs/readme.txt"
echo "a CMake project packed its folder with quillspan_add_package()"
