#!/usr/bin/env bash
# run-fuzzer.sh FUZZER QUILLSPAN SECONDS: seeds the fuzzer with real packages and runs it
# for SECONDS. Exits non-zero on any finding (crash, leak, sanitizer report, timeout, out
# of memory); the input that caused it is left in build/fuzz/findings/.
set -euo pipefail
fuzzer=$1
quillspan=$2
seconds=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(cd "$(dirname "$fuzzer")/.." && pwd)

rm -rf "$work/seeds"
"$here/make-seeds.sh" "$quillspan" "$work/seeds"
mkdir -p "$work/corpus" "$work/findings"
# Timeouts and memory are findings too: a package must not make a reader hang or grow.
"$fuzzer" "$work/corpus" "$work/seeds" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" 2>"$work/fuzz.log" || {
  tail -n 40 "$work/fuzz.log" >&2
  echo "fuzzing found a fault; the input is in $work/findings/" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/fuzz.log" | tail -n 2
echo "fuzzing: nothing found in $seconds s"
