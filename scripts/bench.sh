#!/usr/bin/env bash
# Builds everything and runs every benchmark (or those named) on Wine, in one
# throw-away Wine session under a virtual display. bundle_size is measured
# here rather than on Wine: the size of what ships (scripts/package.sh)
# against the built bundle with its debug information.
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
bundle_size() {
  echo "== bundle_size"
  bash "$root/scripts/package.sh" >/dev/null
  local built shipped
  built=$(sed -n 's/^bundle with debug information: \([0-9]*\) bytes/\1/p' "$root/build/dist/sizes.txt")
  shipped=$(sed -n 's/^bundle as shipped: \([0-9]*\) bytes/\1/p' "$root/build/dist/sizes.txt")
  echo "built bundle (with debug information): $built bytes"
  echo "shipped bundle: $shipped bytes ($((100 * shipped / built))% of the built one)"
  echo "installer: $(stat -c %s "$root"/build/dist/*.msi) bytes"
  if [ $((2 * shipped)) -le "$built" ]; then
    echo "verdict: met (target: what ships is at most half of what is built)"
  else
    echo "verdict: NOT met (target: what ships is at most half of what is built)"
  fi
}
if [ $# -eq 0 ]; then names+=(bundle_size); fi
wine_names=()
for name in "${names[@]}"; do
  if [ "$name" = bundle_size ]; then bundle_size; else wine_names+=("$name"); fi
done
names=("${wine_names[@]+"${wine_names[@]}"}")
[ ${#names[@]} -gt 0 ] || exit 0
unset WINEPREFIX
export QUILLET_BENCH_DIR="$build/bench"
xvfb-run -a bash "$root/scripts/wine_session.sh" bash -c '
  for name in "$@"; do echo "== $name"; wine "$QUILLET_BENCH_DIR/$name.exe"; done' bench "${names[@]}"
