#!/usr/bin/env bash
# ./make.sh TARGET...: the project's commands on a machine that has nothing but this tree and
# bash. As root it installs what is missing (make included) and then runs `make TARGET...`:
#   ./make.sh run    packs the bundled sample and opens it under Wine
#   ./make.sh test   builds and runs every test
set -euo pipefail
cd "$(dirname "$0")"

if [ "$(id -u)" = 0 ]; then
  ./scripts/install-deps.sh
elif ! command -v make >/dev/null; then
  echo "make is missing: run this as root to install it and the rest (scripts/install-deps.sh)" >&2
  exit 1
fi
exec make "$@"
