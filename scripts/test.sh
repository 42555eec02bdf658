#!/usr/bin/env bash
# Builds everything and runs every test: the format check of the C++ tree
# (scripts/format.sh); the unit tests and end-to-end tests on Wine, under one
# virtual display and one Wine session; the portable code's unit tests
# natively under AddressSanitizer with UndefinedBehaviorSanitizer, under
# ThreadSanitizer and plainly (scripts/native_test.sh); and the fuzz targets
# over their seed corpora for a bounded time, side by side
# (scripts/fuzz.sh --ci). Every phase runs even when one before it failed;
# the command fails if any did, and ends with each phase's time and outcome.
#
# Builds go through ccache (CMakePresets.json), whose cache lives outside
# the checkout, so a new clone on a machine that built before compiles
# little.
#
# Arguments go to the Wine run's ctest (e.g. -R app_test); with any, only
# the Windows build and that run take place.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=$(quillet_build_dir windows)

bash "$root/scripts/setup.sh" || exit 1

phases=()
failed=()
# phase NAME COMMAND...: runs the command, recording its time and outcome.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== test: $name"
  "$@" || status=$?
  phases+=("$(printf '%-34s %4d s  %s' "$name" $((SECONDS - start)) \
    "$([ $status = 0 ] && echo passed || echo "FAILED (exit $status)")")")
  [ $status = 0 ] || failed+=("$name")
  return 0
}

wine_tests() {
  unset WINEPREFIX
  # A screen large enough for the main window at 144 DPI (1920x1080) and
  # true colour for the screenshots; xvfb-run's default is 640x480x8.
  xvfb-run -a -s "-screen 0 2560x1600x24" bash "$root/scripts/wine_session.sh" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error "$@"
}

summary() {
  echo "== test: summary"
  printf '  %s\n' "${phases[@]}"
  echo "  total $((SECONDS - total_start)) s"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "test: FAILED: ${failed[*]}" >&2
    exit 1
  fi
  echo "test: all phases passed"
}

total_start=$SECONDS
if [ $# -gt 0 ]; then
  phase "windows build" bash "$root/scripts/build.sh"
  phase "wine tests" wine_tests "$@"
  summary
  exit
fi

phase "format check" bash "$root/scripts/format.sh" --check
phase "windows build" bash "$root/scripts/build.sh"
phase "wine tests" wine_tests
phase "native asan (and fuzz targets)" bash "$root/scripts/native_test.sh" asan
phase "native tsan" bash "$root/scripts/native_test.sh" tsan
phase "native plain" bash "$root/scripts/native_test.sh" plain
phase "fuzz campaigns" bash "$root/scripts/fuzz.sh" --ci
summary
