#!/usr/bin/env bash
# Builds everything and runs every benchmark (or those named) on Wine, in one
# throw-away Wine session under a virtual display, then prints a summary of
# every verdict: each benchmark's figure, its floor, the ratio, the limit and
# whether it was met. codec_bench also runs natively under callgrind, which
# counts its instructions (the native-plain build). bundle_size is measured
# here rather than on Wine: the bundle as it ships (scripts/package.sh)
# against a fixed budget.
# Usage: scripts/bench.sh [benchmark-name ...]
#   QUILLET_BUILD_DIR          the Windows build folder (default build/)
#   QUILLET_NATIVE_BUILD_ROOT  where the native build folders are (build/)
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
# What a user downloads, stripped, in bytes: the bundle as it shipped once
# the plugin libraries stopped carrying a C++ runtime each (5494699 bytes
# before, 8 x 240904 bytes less) and the executable's icon stored its large
# images compressed (323584 bytes less). Anything that grows the bundle
# beyond it fails the verdict until the budget is raised on purpose.
bundle_budget=3244172
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
bundle_size() {
  echo "== bundle_size"
  local dist="$build/dist"
  QUILLET_DIST_DIR="$dist" bash "$root/scripts/package.sh" >/dev/null
  local built shipped verdict
  built=$(sed -n 's/^bundle with debug information: \([0-9]*\) bytes/\1/p' "$dist/sizes.txt")
  shipped=$(sed -n 's/^bundle as shipped: \([0-9]*\) bytes/\1/p' "$dist/sizes.txt")
  echo "built bundle (with debug information): $built bytes"
  echo "shipped bundle: $shipped bytes"
  echo "zip: $(stat -c %s "$dist"/*.zip) bytes, installer: $(stat -c %s "$dist"/*.msi) bytes"
  verdict="NOT met"
  [ "$shipped" -le "$bundle_budget" ] && verdict=met
  echo "verdict: shipped bundle at most the budget of $bundle_budget bytes: $verdict"
  printf 'summary: bundle size|%s bytes|budget %s bytes|%s|1.00x|%s\n' "$shipped" \
    "$bundle_budget" "$(awk -v a="$shipped" -v b="$bundle_budget" 'BEGIN{printf "%.3fx", a/b}')" \
    "$verdict"
}
# codec_bench natively: instructions counted under callgrind.
codec_instructions() {
  echo "== codec_bench, native instructions (callgrind)"
  source "$root/scripts/preset.sh"
  quillet_build native-plain --target codec_bench >/dev/null
  "$(quillet_build_dir native-plain)/bench/codec_bench" --instructions
}
if [ $# -eq 0 ]; then names+=(bundle_size); fi
wine_names=()
for name in "${names[@]}"; do
  if [ "$name" = bundle_size ]; then
    bundle_size | tee -a "$summary"
  else
    wine_names+=("$name")
  fi
done
names=("${wine_names[@]+"${wine_names[@]}"}")
if [ ${#names[@]} -gt 0 ]; then
  unset WINEPREFIX
  export QUILLET_BENCH_DIR="$build/bench"
  xvfb-run -a bash "$root/scripts/wine_session.sh" bash -c '
    for name in "$@"; do echo "== $name"; wine "$QUILLET_BENCH_DIR/$name.exe"; done' bench "${names[@]}" |
    tr -d '\r' | tee -a "$summary"
fi
for name in "${names[@]+"${names[@]}"}"; do
  if [ "$name" = codec_bench ]; then codec_instructions | tee -a "$summary"; fi
done

# One screen: every verdict with its figure, floor, ratio and limit.
echo
echo "== summary"
{
  echo "benchmark|figure|floor|ratio|limit|verdict"
  sed -n 's/^summary: //p' "$summary"
} | awk -F'|' '{ for (i = 1; i <= NF; i++) { cell[NR, i] = $i
                    if (length($i) > width[i]) width[i] = length($i) }
                  fields[NR] = NF }
           END { for (r = 1; r <= NR; r++) { line = ""
                   for (i = 1; i <= fields[r]; i++)
                     line = line sprintf("%-*s  ", width[i], cell[r, i])
                   sub(/ +$/, "", line); print line } }'
# (The programs' lines end in CR LF on Wine: the carriage returns went above,
# so that a verdict's last word is what this reads.)
if grep -q '^summary: .*|NOT met$' "$summary"; then
  echo "bench: some verdicts NOT met"
else
  echo "bench: every verdict met"
fi
