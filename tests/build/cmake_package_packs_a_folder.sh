#!/usr/bin/env bash
# A publisher's CMake project outside the tree, against an installed prefix, with Ninja and
# with Unix Makefiles: find_package finds the packer, quillspan_add_package() packs a folder
# that the build itself fills, and packs it again after each change of what the package
# would hold (a file changed, deleted, renamed, copied in with an old time, an empty folder
# made) and never after a build that changed nothing. Paths and texts with ; " $ # blanks
# and non-ASCII letters go through as they are.
# Usage: cmake_package_packs_a_folder.sh BUILD_TREE
set -euo pipefail
build_tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_tree" --prefix "$work/prefix" >/dev/null
quillspan=$work/prefix/bin/quillspan

# The package is written under a temporary name and renamed: each pack gives it a new inode
# (which a later pack may take again) and a new time.
identity() { stat -c '%i %y' "$1"; }

# --- A folder filled by the build: a staging step copies the program into dist/.
mkdir -p "$work/project"
printf 'setup\n' >"$work/project/setup.exe.in"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(publisher NONE)
find_package(Quillspan 0.1 CONFIG REQUIRED)
set(dist ${CMAKE_BINARY_DIR}/dist)
add_custom_command(OUTPUT ${dist}/setup.exe ${dist}/setup.pdb
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/setup.exe.in ${dist}/setup.exe
  COMMAND ${CMAKE_COMMAND} -E touch ${dist}/setup.pdb
  DEPENDS ${CMAKE_SOURCE_DIR}/setup.exe.in VERBATIM)
add_custom_target(stage DEPENDS ${dist}/setup.exe)
quillspan_add_package(setup-package INPUT ${dist} OUTPUT out/MyApp-setup.exe
                      TITLE "MyApp 1.0" RUN setup.exe WAIT ARCH x64 LEVEL 6
                      LANGUAGE en EXCLUDE "*.pdb" DEPENDS stage)
CMAKE

for generator in Ninja "Unix Makefiles"; do
  build=$work/build-${generator// /-}
  dist=$build/dist
  package=$build/out/MyApp-setup.exe
  cmake -S "$work/project" -B "$build" -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$build" >/dev/null
  "$quillspan" verify -q "$package"
  listing=$("$quillspan" list --json "$package")
  for name in '"name": "setup.exe"' '"program": "setup.exe"' '"waitForProgram": true' \
              '"language": "en"'; do
    grep -qF "$name" <<<"$listing" || fail "$generator: the package lacks $name: $listing"
  done
  ! grep -qF setup.pdb <<<"$listing" || fail "$generator: EXCLUDE left setup.pdb in"

  # build CHANGE WHAT [MUST]: runs the change, builds, and checks that the package was
  # packed again (or not, for "none") and that its listing holds MUST.
  build() {
    local change=$1 what=$2 must=${3:-}
    local before
    before=$(identity "$package")
    eval "$change"
    [ "$what" = none ] || previous=$what
    cmake --build "$build" >/dev/null
    if [ "$what" = none ]; then
      [ "$(identity "$package")" = "$before" ] || fail "$generator: packed again after no change ($previous)"
      return
    fi
    [ "$(identity "$package")" != "$before" ] || fail "$generator: not packed again after $what"
    listing=$("$quillspan" list --json "$package")
    [ -z "$must" ] || grep -qF -- "$must" <<<"$listing" ||
      fail "$generator: after $what, the package lacks $must: $listing"
  }
  gone() { ! grep -qF -- "$1" <<<"$listing" || fail "$generator: $1 is still in the package"; }

  previous="the first build"
  build ":" none
  build "printf 'setup 2, longer\n' >'$work/project/setup.exe.in'" "a source of the staging step changed"
  "$quillspan" extract "$package" "$work/extracted-${generator// /-}" >/dev/null
  cmp "$work/extracted-${generator// /-}/setup.exe" "$work/project/setup.exe.in"
  build "printf 'read me\n' >'$dist/readme.txt'" "a file added" '"name": "readme.txt"'
  build ":" none
  build "mv '$dist/readme.txt' '$dist/leia.txt'" "a file renamed" '"name": "leia.txt"'
  gone '"name": "readme.txt"'
  build "rm '$dist/leia.txt'" "a file deleted" '"name": "setup.exe"'
  gone '"name": "leia.txt"'
  build "printf 'old\n' >'$work/old.txt' && touch -d 2001-02-03 '$work/old.txt' &&
         cp -p '$work/old.txt' '$dist/old.txt'" "a file added with an old time" '"name": "old.txt"'
  build "mkdir -p '$dist/docs/empty'" "empty folders added" '"docs\\empty\\"'
  build "touch -d 2001-02-03 '$dist/old.txt' && printf 'new text\n' >'$dist/docs/new.txt' &&
         touch -d 2001-02-03 '$dist/docs/new.txt'" "a file added in a folder, with an old time" \
        '"name": "new.txt"'
  build ":" none
  build "rmdir '$dist/docs/empty'" "an empty folder removed"
  gone 'docs\\empty'
  build ":" none
done

# --- Path characters: ; " $ # a blank and non-ASCII letters in every path and the title.
# CMake takes none of # ; " in a build step's output, and make has no way to write a ';' in
# a rule: the package's name goes without them, and with make the folder and the icon
# without the ';' too (both refused at configure time, saying so). Ninja's depfile reader
# (1.11) cannot read a ';' or a '"' either: with them, the package is packed on every
# build, never left behind.
odd_output='a b $d e ção€'
for generator in Ninja "Unix Makefiles"; do
  if [ "$generator" = Ninja ]; then odd='a;b "c" $d #e ção€'; else odd='a b "c" $d #e ção€'; fi
  inside="${odd//\"/}"  # the names inside the folder: Windows takes no "
  project=$work/odd-${generator// /-}
  mkdir -p "$project/$odd in/sub $inside"
  printf 'x\n' >"$project/$odd in/sub $inside/$inside.txt"
  python3 -c '
import struct, sys
image = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x80" * (16 * 16 * 4 + 64)
sys.stdout.buffer.write(struct.pack("<HHH", 0, 1, 1) +
                        struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image)
' >"$project/$odd.ico"
  # Each of those characters escaped for the CMake language.
  cmake_odd=${odd//\"/\\\"}
  cmake_odd=${cmake_odd//\$/\\\$}
  cmake_output=${odd_output//\$/\\\$}
  cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(odd NONE)
find_package(Quillspan 0.1 CONFIG REQUIRED)
quillspan_add_package(odd-package INPUT "$cmake_odd in" OUTPUT "$cmake_output out/$cmake_output.exe"
                      TITLE "$cmake_odd" ICON "$cmake_odd.ico" DEFAULT_FOLDER "Odd")
CMAKE
  build=$project/build
  package="$build/$odd_output out/$odd_output.exe"
  cmake -S "$project" -B "$build" -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$build" >/dev/null || fail "$generator: the odd paths did not pack"
  "$quillspan" verify -q "$package"
  listing=$("$quillspan" list --json "$package")
  grep -qF "\"title\": \"${odd//\"/\\\"}\"" <<<"$listing" || fail "$generator: title: $listing"
  grep -qF "\"name\": \"$inside.txt\"" <<<"$listing" || fail "$generator: the file's name: $listing"
  unchanged() {
    [ "$generator" = Ninja ] && return  # see above
    before=$(identity "$package")
    cmake --build "$build" >/dev/null
    [ "$(identity "$package")" = "$before" ] || fail "$generator: odd paths packed again for nothing"
  }
  unchanged
  before=$(identity "$package")
  printf 'changed, longer\n' >"$project/$odd in/sub $inside/$inside.txt"
  cmake --build "$build" >/dev/null
  [ "$(identity "$package")" != "$before" ] || fail "$generator: odd paths: a change not followed"
  before=$(identity "$package")
  rm "$project/$odd in/sub $inside/$inside.txt"
  cmake --build "$build" >/dev/null
  [ "$(identity "$package")" != "$before" ] || fail "$generator: odd paths: a deletion not followed"
  unchanged
done

# What CMake or make cannot carry is refused at configure time, naming the path.
refused() {  # refused GENERATOR KEYWORD VALUE [AS_SHOWN]
  local project=$work/refused
  mkdir -p "$project"
  cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(refused NONE)
find_package(Quillspan 0.1 CONFIG REQUIRED)
quillspan_add_package(p INPUT in OUTPUT out.exe TITLE t $2 "$3")
CMAKE
  rm -rf "$project/build"
  ! cmake -S "$project" -B "$project/build" -G "$1" -DCMAKE_PREFIX_PATH="$work/prefix" \
    >"$work/refused.txt" 2>&1 || fail "$1: $2 $3 was taken"
  grep -qF "quillspan_add_package: $2 \"${4:-$3}\"" "$work/refused.txt" ||
    fail "$1: $2 $3: $(cat "$work/refused.txt")"
}
refused Ninja OUTPUT '#out.exe'
refused Ninja OUTPUT 'a;b.exe'
refused Ninja OUTPUT 'say\"hi\".exe' 'say"hi".exe'
refused "Unix Makefiles" INPUT 'a;b'
refused "Unix Makefiles" ICON 'a;b.ico'

# An OUTPUT that Windows would not start with a double-click is packed, with a warning.
mkdir -p "$work/warned/in"
cat >"$work/warned/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(warned NONE)
find_package(Quillspan 0.1 CONFIG REQUIRED)
quillspan_add_package(p INPUT in OUTPUT m4 TITLE t)
CMAKE
cmake -S "$work/warned" -B "$work/warned/build" -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/warned.txt" 2>&1
grep -qF 'OUTPUT "m4" does not end in .exe' "$work/warned.txt" || fail "no warning: $(cat "$work/warned.txt")"
cmake --build "$work/warned/build" >/dev/null
[ -f "$work/warned/build/m4" ] || fail "OUTPUT m4 was not packed"

echo "a CMake project packed its folders with quillspan_add_package(), again when and only when they changed"
