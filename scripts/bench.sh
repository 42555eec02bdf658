#!/usr/bin/env bash
# Builds everything and runs every benchmark (or those named) on Wine, in one
# throw-away Wine session under a virtual display.
# Usage: scripts/bench.sh [benchmark-name ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLET_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  # Benchmarks are named *_bench; the other programs there are their helpers.
  for exe in "$build"/bench/*_bench.exe; do
    [ -e "$exe" ] && names+=("$(basename "$exe" .exe)")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "no benchmarks built"; exit 0; }
unset WINEPREFIX
export QUILLET_BENCH_DIR="$build/bench"
xvfb-run -a bash "$root/scripts/wine_session.sh" bash -c '
  for name in "$@"; do echo "== $name"; wine "$QUILLET_BENCH_DIR/$name.exe"; done' bench "${names[@]}"
