#!/usr/bin/env bash
# installed_deb_packs_the_sample.sh DEB SOURCE-DIR: the Debian package, unpacked into a
# temporary root as dpkg would install it, holds a packer that works away from the build
# tree (the stub travels inside it): it packs samples/content, and lists, verifies and
# extracts the result. Its man page renders without a warning, its documents' links work
# where they are installed, and its control fields name what it needs.
set -euo pipefail
deb=$1
source_dir=$2
sample=$source_dir/samples/content
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$deb: $*" >&2; exit 1; }

root=$work/root
dpkg-deb -x "$deb" "$root"
quillspan=$root/usr/bin/quillspan
man_page=$root/usr/share/man/man1/quillspan.1.gz
[ -x "$quillspan" ] || fail "no usr/bin/quillspan"
[ -f "$man_page" ] || fail "no usr/share/man/man1/quillspan.1.gz"
# The installed pages make sense without the tree: every relative link of each Markdown
# page, picture or page, names a file installed beside it, and every document the man page
# names under /usr/share/doc is there.
[ -f "$root/usr/share/doc/quillspan/README.md" ] || fail "no usr/share/doc/quillspan/README.md"
python3 - "$root" <<'PY' || fail "the installed documents link to files that are not installed"
import gzip, pathlib, re, sys
root = pathlib.Path(sys.argv[1])
docs = root / "usr/share/doc/quillspan"
missing = []
for page in sorted(docs.rglob("*.md")):
    text = re.sub(r"```.*?```|`[^`\n]*`", "", page.read_text(encoding="utf-8"), flags=re.S)
    for target in re.findall(r"\]\(([^)\s]+)", text):
        if re.match(r"[a-z]+:", target) or target.startswith("#"):
            continue
        linked = (page.parent / target.split("#")[0]).resolve()
        if not linked.is_file() or docs.resolve() not in linked.parents:
            missing.append(f"{page.relative_to(docs)} -> {target}")
man = gzip.open(root / "usr/share/man/man1/quillspan.1.gz", "rt", encoding="utf-8").read()
for named in re.findall(r"/usr/share/doc/quillspan/[\w./-]*\w", man):
    if not (root / named.lstrip("/")).is_file():
        missing.append(f"man page -> {named}")
if missing:
    sys.exit("not installed: " + ", ".join(missing))
PY

# Debian's machine-readable copyright file names the licence of the stubs it carries.
copyright=$root/usr/share/doc/quillspan/copyright
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "no machine-readable usr/share/doc/quillspan/copyright"
grep -q '^License: Zlib' "$copyright" || fail "the copyright file names no licence"
[ -f "$root/usr/lib/cmake/Quillspan/QuillspanConfig.cmake" ] || fail "no CMake package"

# The command, its man page, its documents, translations and CMake package: no tests,
# libraries or headers.
stray=$(cd "$root" && find . -type f ! -path ./usr/bin/quillspan ! -path "./${man_page#"$root"/}" \
  ! -path './usr/share/doc/quillspan/*' ! -path './usr/share/locale/*' \
  ! -path './usr/lib/cmake/Quillspan/*')
[ -z "$stray" ] || fail "installs more than the packer: $stray"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillspan ] || fail "Package is \"$(field Package)\""
[ "$(field Maintainer)" = "Quillspan developers" ] || fail "Maintainer is \"$(field Maintainer)\""
[ "$(field Section)" = utils ] || fail "Section is \"$(field Section)\""
[ "$(basename "$deb")" = "quillspan_$(field Version)_$(field Architecture).deb" ] ||
  fail "not named quillspan_$(field Version)_$(field Architecture).deb"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no text beyond its summary"

# Every library the command loads comes from a package the control file depends on.
ldd "$quillspan" | grep -q 'not found' && fail "a library is missing: $(ldd "$quillspan")"
needed=(libc6 libstdc++6 libgcc-s1 zlib1g)
ldd "$quillspan" | grep -q 'libisal\.so' && needed+=(libisal2)
# SHA-256 comes from OpenSSL's libcrypto, whose package is libssl3 on Debian 12 and
# libssl3t64 on 13: ask dpkg which one holds it (by the /usr path, after the /usr merge).
crypto=$(ldd "$quillspan" | sed -n 's/.*libcrypto\.so[^ ]* => \([^ ]*\).*/\1/p')
[ -n "$crypto" ] || fail "the packer does not load libcrypto, which its SHA-256 comes from"
crypto_package=$(dpkg -S "/usr/lib/${crypto#*/lib/}" 2>/dev/null || dpkg -S "$crypto")
needed+=("${crypto_package%%:*}")
depends=" $(field Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
for package in "${needed[@]}"; do
  [[ $depends == *" $package "* ]] || fail "Depends ($(field Depends)) lacks $package"
done

package=$work/sample.exe
"$quillspan" pack "$sample" -o "$package" --title "Exemplo do Quillspan" \
  --default-folder Exemplo >/dev/null
[ "$(head -c 2 "$package")" = MZ ] || fail "the package does not begin with the stub"
"$quillspan" verify "$package" >/dev/null
"$quillspan" list --json "$package" >"$work/list.json"
python3 - "$work/list.json" "$sample" <<'PY'
import json, os, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
listed = sorted(f["folder"].replace("\\", "/") + f["name"] for f in document["files"])
on_disk = sorted(os.path.relpath(os.path.join(folder, name), sys.argv[2])
                 for folder, _, names in os.walk(sys.argv[2]) for name in names)
if listed != on_disk or document["header"]["title"] != "Exemplo do Quillspan":
    sys.exit(f"list --json shows {listed} titled {document['header']['title']!r}, "
             f"the sample holds {on_disk}")
PY
"$quillspan" extract "$package" "$work/extracted" >/dev/null
diff -r "$sample" "$work/extracted" || fail "the extracted sample differs from samples/content"

# man-db's own rendering, with groff's warnings on: any warning is a fault of the page.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" >"$work/man.txt" 2>"$work/man.warnings"
[ ! -s "$work/man.warnings" ] || fail "the man page renders with warnings: $(cat "$work/man.warnings")"
grep -q '^EXIT STATUS' "$work/man.txt" || fail "the man page renders without its EXIT STATUS"
echo "$(basename "$deb"): installed packer packs, lists, verifies and extracts the sample"
