#!/usr/bin/env bash
# run-fuzzer.sh FUZZER QUILLSPAN SECONDS: seeds the fuzzer with real inputs from the build
# (make-seeds.sh, by the kind its name gives) and runs it for SECONDS. Exits non-zero on any
# finding (crash, leak, sanitizer report, timeout, out of memory); the input that caused it
# is left in build/fuzz/<fuzzer>/findings/.
set -euo pipefail
fuzzer=$1
quillspan=$2
seconds=$3
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$fuzzer")
work=$(cd "$(dirname "$fuzzer")/.." && pwd)/$name
case $name in
  package_reader_fuzzer) kind=package max_len=65536 ;;
  pe_image_fuzzer) kind=pe max_len=262144 ;;
  mo_catalogue_fuzzer) kind=mo max_len=131072 ;;
  *) echo "run-fuzzer.sh: no seeds for $name" >&2; exit 2 ;;
esac

rm -rf "$work/seeds"
mkdir -p "$work"
"$here/make-seeds.sh" "$kind" "$quillspan" "$work/seeds"
mkdir -p "$work/corpus" "$work/findings"
# Timeouts and memory are findings too: an input must not make a reader hang or grow.
"$fuzzer" "$work/corpus" "$work/seeds" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len="$max_len" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" 2>"$work/fuzz.log" || {
  tail -n 40 "$work/fuzz.log" >&2
  echo "$name found a fault; the input is in $work/findings/" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/fuzz.log" | tail -n 2
echo "$name: nothing found in $seconds s"
