#!/usr/bin/env bash
# collect-screenshots.sh SHOTS DOCS: turns the pictures the end-to-end journeys took of the
# stub's windows (SHOTS, bitmaps) into the PNGs under DOCS that the README and docs/ show.
# The journeys take them with the real stub under Wine; see `make screenshots`.
set -euo pipefail

shots=$1
docs=$2
mkdir -p "$docs"
# journey's picture  ->  docs name
pictures=(
  main_window:main_window
  overwrite_prompt_e2e:overwrite_prompt
  progress_window_at_prompt:progress_window
  summary_window_e2e:summary_window
  main_window_144dpi:main_window_144dpi
  main_window_english:main_window_english
  overwrite_prompt_english:overwrite_prompt_english
  progress_window_english:progress_window_english
  summary_window_english:summary_window_english
)
for pair in "${pictures[@]}"; do
  from=$shots/${pair%%:*}.bmp
  to=$docs/${pair#*:}.png
  [ -f "$from" ] || { echo "no picture $from: did the journeys run?" >&2; exit 1; }
  # No time chunks: the same picture gives the same bytes.
  convert "$from" -strip -define png:exclude-chunks=date,time "$to"
  echo "$to"
done
