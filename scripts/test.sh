#!/usr/bin/env bash
# Builds everything and runs every test: the format check of the C++ tree
# (scripts/format.sh); the unit tests and end-to-end tests on Wine, under one
# virtual display and one Wine session; the same Windows tree built by the
# second compiler (clang with lld, the windows-clang preset), its Wine
# suite, and a check that both compilers' Quillet.exe export the same names; the portable code's unit tests
# natively under AddressSanitizer with UndefinedBehaviorSanitizer, under
# ThreadSanitizer and plainly (scripts/native_test.sh); and the fuzz targets
# over their seed corpora for a bounded time, side by side
# (scripts/fuzz.sh --ci); the installer built, signed and tested on Wine
# (scripts/package_test.sh); and what ships built a second time from
# nothing in a copy of the checkout, and compared (scripts/reproducible_test.sh).
# The native runs build and test beside the Wine tests and then the
# installer's, which leave a core mostly idle, and the second build of
# what ships runs beside the installer's tests too; the fuzz
# campaigns come last, on both cores alone. Every phase runs even when one before it failed; the
# command fails if any did, and ends with each phase's time and outcome.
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
clang_build=$(quillet_build_dir windows-clang)

bash "$root/scripts/setup.sh" || exit 1

# Each phase's line for the summary, in the order they end; phases run in
# the background write here too.
results=$(mktemp)
native_log=$(mktemp)
reproducible_log=$(mktemp)
trap 'rm -f "$results" "$native_log" "$reproducible_log"' EXIT

# phase NAME COMMAND...: runs the command, recording its time and outcome.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== test: $name"
  "$@" || status=$?
  printf '%-30s %4d s  %s\n' "$name" $((SECONDS - start)) \
    "$([ $status = 0 ] && echo passed || echo "FAILED (exit $status)")" >>"$results"
  return 0
}

native_runs() {
  local run
  for run in asan tsan plain; do
    phase "native $run" bash "$root/scripts/native_test.sh" "$run"
  done
}

wine_tests() {
  unset WINEPREFIX
  # A screen large enough for the main window at 144 DPI (1920x1080) and
  # true colour for the screenshots; xvfb-run's default is 640x480x8.
  xvfb-run -a -s "-screen 0 2560x1600x24" bash "$root/scripts/wine_session.sh" \
    ctest --test-dir "$build" --output-on-failure --no-tests=error "$@"
}

# The Windows tree built by the second compiler, clang with lld, and its
# Wine suite on a screen like the main one's.
clang_wine_tests() {
  unset WINEPREFIX
  xvfb-run -a -s "-screen 0 2560x1600x24" bash "$root/scripts/wine_session.sh" \
    ctest --test-dir "$clang_build" --output-on-failure --no-tests=error
}

# A FlutterFire plugin built by each compiler registers, through the
# export that takes a standard-library string, with the other compiler's
# Quillet.exe (tests/cross_compiler_test.cpp); the test must run, not skip.
cross_compiler_tests() {
  unset WINEPREFIX
  xvfb-run -a -s "-screen 0 2560x1600x24" bash "$root/scripts/wine_session.sh" \
    bash -c 'for pair in "$1|$2" "$3|$4"; do
               tests=${pair%%|*} other=${pair#*|}
               QUILLET_OTHER_COMPILER_BUILD=$other wine "$tests" \
                 --gtest_filter="CrossCompilerTest.*" >"$5" 2>&1
               status=$?
               cat "$5"
               [ $status = 0 ] && grep -q "^\[  PASSED  \] 1 test" "$5" || exit 1
             done' cross \
    "$build/tests/end_to_end_test.exe" "$(quillet_windows_path "$clang_build")" \
    "$clang_build/tests/end_to_end_test.exe" "$(quillet_windows_path "$build")" \
    "$(mktemp)"
}

# Both compilers' Quillet.exe export the same names: other libraries find
# the plugin's functions by their decorated names, whichever compiler built
# them.
same_exports() {
  local gcc_names clang_names
  gcc_names=$(exported_names "$build/bundle/Quillet.exe") || return 1
  clang_names=$(exported_names "$clang_build/bundle/Quillet.exe") || return 1
  if [ -z "$gcc_names" ] || [ "$gcc_names" != "$clang_names" ]; then
    echo "test: Quillet.exe's exports differ between the compilers:" >&2
    diff <(echo "$gcc_names") <(echo "$clang_names") >&2
    return 1
  fi
  echo "$gcc_names"
}
exported_names() {
  x86_64-w64-mingw32-objdump -p "$1" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | sort
}

summary() {
  echo "== test: summary"
  sed 's/^/  /' "$results"
  echo "  total $((SECONDS - total_start)) s"
  if grep -q 'FAILED' "$results"; then
    echo "test: FAILED: $(grep 'FAILED' "$results" | sed -E 's/ +[0-9]+ s .*//' | paste -sd, - | sed 's/,/, /g')" >&2
    exit 1
  fi
  echo "test: all phases passed"
}

total_start=$SECONDS
if [ $# -gt 0 ]; then
  phase "windows build" bash "$root/scripts/build.sh"
  phase "wine tests" wine_tests "$@"
  summary
  exit 0
fi

phase "format check" bash "$root/scripts/format.sh" --check
phase "windows build" bash "$root/scripts/build.sh"
# The native runs get a process group of their own, so that an interrupt
# ends them with the rest.
set -m
native_runs >"$native_log" 2>&1 &
native_pid=$!
set +m
trap 'kill -TERM -- "-$native_pid" 2>/dev/null; exit 130' INT TERM
phase "wine tests" wine_tests
phase "clang build" bash "$root/scripts/preset.sh" windows-clang
phase "clang wine tests" clang_wine_tests
phase "exports of both compilers" same_exports
phase "plugins across compilers" cross_compiler_tests
set -m
phase "reproducible build" bash "$root/scripts/reproducible_test.sh" >"$reproducible_log" 2>&1 &
reproducible_pid=$!
set +m
trap 'kill -TERM -- "-$native_pid" "-$reproducible_pid" 2>/dev/null; exit 130' INT TERM
phase "package tests" bash "$root/scripts/package_test.sh"
echo "== test: reproducible build (started beside the package tests; its output follows)"
wait "$reproducible_pid"
cat "$reproducible_log"
echo "== test: native runs (started beside the Wine, package and reproducibility tests; their output follows)"
wait "$native_pid"
cat "$native_log"
phase "fuzz campaigns" bash "$root/scripts/fuzz.sh" --ci
summary
