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
  for exe in "$build"/bench/*.exe; do
    [ -e "$exe" ] && names+=("$(basename "$exe" .exe)")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "no benchmarks built"; exit 0; }
run_all() {
  for name in "${names[@]}"; do
    echo "== $name"
    wine "$build/bench/$name.exe"
  done
}
export -f run_all
export build
unset WINEPREFIX
names_list="${names[*]}"
xvfb-run -a bash "$root/scripts/wine_session.sh" bash -c '
  for name in '"$names_list"'; do echo "== $name"; wine "'"$build"'/bench/$name.exe"; done'
