#!/usr/bin/env bash
# Builds the portable code natively (Linux, Debian's clang) and runs its unit
# tests: under AddressSanitizer with UndefinedBehaviorSanitizer (asan), under
# ThreadSanitizer (tsan) and without a sanitizer (plain), each in the build
# folder of its preset (native-asan, native-tsan, native-plain in
# CMakePresets.json; build/native-<run>). The asan folder also holds the
# libFuzzer targets, which scripts/fuzz.sh runs. Any sanitizer report fails
# the run.
# Usage: scripts/native_test.sh [asan|tsan|plain ...]   (default: all three)
# QUILLET_NATIVE_BUILD_ROOT chooses the folder that holds the build folders
# (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"

runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(asan tsan plain)
for run in "${runs[@]}"; do
  case "$run" in
    asan|tsan|plain) ;;
    *) echo "usage: scripts/native_test.sh [asan|tsan|plain ...]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"

# Every report ends the process that made it, so that the test fails; child
# processes of the tests inherit the same settings.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# Lines that only a sanitizer writes; found in a test's output, they fail
# the run even where a test would have passed.
report_pattern='ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|ThreadSanitizer: reported|runtime error:|SUMMARY: (Address|Thread|UndefinedBehavior|Leak)Sanitizer'

for run in "${runs[@]}"; do
  preset=native-$run
  build=$(quillet_build_dir "$preset")
  start=$(date +%s)
  echo "== native $run: $build"
  quillet_build "$preset"
  status=0
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" || status=$?
  if grep -qE "$report_pattern" "$build/Testing/Temporary/LastTest.log"; then
    echo "native $run: sanitizer reports in $build/Testing/Temporary/LastTest.log:" >&2
    grep -nE "$report_pattern" "$build/Testing/Temporary/LastTest.log" | head -n 20 >&2
    status=1
  fi
  echo "== native $run: $(($(date +%s) - start)) s, $([ $status = 0 ] && echo passed || echo FAILED)"
  [ $status = 0 ] || exit $status
done
