#!/usr/bin/env bash
# Builds the portable code natively (Linux, Debian's clang) and runs its unit
# tests: under AddressSanitizer with UndefinedBehaviorSanitizer (asan), under
# ThreadSanitizer (tsan) and without a sanitizer (plain), each in a build
# folder of its own (build/native-<run>). Any sanitizer report fails the run.
# Usage: scripts/native_test.sh [asan|tsan|plain ...]   (default: all three)
# QUILLET_NATIVE_BUILD_ROOT chooses the folder that holds the build folders
# (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root="${QUILLET_NATIVE_BUILD_ROOT:-$root/build}"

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
  case "$run" in
    asan) sanitizer=address ;;
    tsan) sanitizer=thread ;;
    plain) sanitizer= ;;
  esac
  build="$build_root/native-$run"
  start=$(date +%s)
  echo "== native $run: $build"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLET_SANITIZER="$sanitizer" \
      -DQUILLET_FLATBUFFERS_SOURCE="$root/build/deps/flatbuffers-src" >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)"
  status=0
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
  if grep -qE "$report_pattern" "$build/Testing/Temporary/LastTest.log"; then
    echo "native $run: sanitizer reports in $build/Testing/Temporary/LastTest.log:" >&2
    grep -nE "$report_pattern" "$build/Testing/Temporary/LastTest.log" | head -n 20 >&2
    status=1
  fi
  echo "== native $run: $((($(date +%s) - start))) s, $([ $status = 0 ] && echo passed || echo FAILED)"
  [ $status = 0 ] || exit $status
done
