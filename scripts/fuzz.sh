#!/usr/bin/env bash
# Builds the libFuzzer targets natively (Debian's clang, AddressSanitizer and
# UndefinedBehaviorSanitizer: the native-asan preset's folder,
# build/native-asan, which the asan unit tests share) and runs them.
#
#   scripts/fuzz.sh TARGET [SECONDS]   a campaign of one target (default 600 s)
#                                      on its corpus copied to
#                                      build/fuzz/TARGET/corpus, which keeps
#                                      growing from one campaign to the next
#   scripts/fuzz.sh --ci [SECONDS]     every target on its committed seeds
#                                      (default 60 s each, or
#                                      QUILLET_FUZZ_SECONDS), one campaign per
#                                      core side by side (QUILLET_FUZZ_JOBS
#                                      sets how many); fails on any finding
#   scripts/fuzz.sh --seeds            rewrites the generated seeds in fuzz/corpus
#
# TARGET is one of channel_messages, codec, config_loader, heartbeat_reader.
# QUILLET_FUZZ_RUNS=N ends a campaign after N executions if that comes
# first; QUILLET_FUZZ_FORK=N runs it in N worker processes (libFuzzer's
# -fork). A finding leaves its input in build/fuzz/TARGET/ (crash-*, leak-*,
# timeout-*, oom-*); run the target on that file alone to see the report:
#   build/native-asan/fuzz/TARGET_fuzzer build/fuzz/TARGET/crash-...
# QUILLET_NATIVE_BUILD_ROOT moves build/native-asan and build/fuzz together.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=$(quillet_build_dir native-asan)
work="$(dirname "$build")/fuzz"
targets=(channel_messages codec config_loader heartbeat_reader)

usage() {
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] | --ci [SECONDS] | --seeds" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}

build_fuzzers() {
  bash "$root/scripts/setup.sh"
  quillet_build native-asan --target "$@"
}

# The code under test prints (log lines, codec diagnostics): the standard
# streams are closed, libFuzzer and the sanitizers report on a copy of
# standard error. Memory: no single allocation above 128 MiB, and any input
# that needs more than 25 s is a finding.
# The targets' files (heartbeats, configurations) go to a temporary folder;
# on a memory file system the storage's flushes cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# Allocation stacks are not recorded (a third of the time of an execution);
# a finding's input run alone, as above, reports with them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:malloc_context_size=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz_flags=(-close_fd_mask=3 -malloc_limit_mb=128 -rss_limit_mb=2048
            -timeout=25 -print_final_stats=1)

dict_flags() {
  if [ -f "$root/fuzz/$1.dict" ]; then echo "-dict=$root/fuzz/$1.dict"; fi
}

# Executions of a run, from its log: libFuzzer's final statistics, or the
# last status line of a -fork run.
executions() {
  local count
  count=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$1" | awk '{s += $2} END {print s + 0}')
  if [ "$count" = 0 ]; then
    count=$(grep -oE '^#[0-9]+: cov' "$1" | tail -n 1 | tr -dc '0-9')
  fi
  echo "${count:-0}"
}

# libFuzzer ends with 72 when interrupted (Ctrl-C, SIGINT), 0 at its limits.
outcome() {
  case "$1" in
    0) echo "no finding" ;;
    72) echo "interrupted, no finding" ;;
    *) echo "FINDING, see $2" ;;
  esac
}

files_in() { find "$1" -maxdepth 1 -type f | wc -l; }

run_campaign() {
  local target=$1 seconds=$2
  local dir="$work/$target" fork=${QUILLET_FUZZ_FORK:-1}
  build_fuzzers "${target}_fuzzer"
  mkdir -p "$dir/corpus"
  cp -n "$root/fuzz/corpus/$target/"* "$dir/corpus/"
  local extra=()
  [ "$fork" -gt 1 ] && extra+=(-fork="$fork")
  [ -n "${QUILLET_FUZZ_RUNS:-}" ] && extra+=(-runs="$QUILLET_FUZZ_RUNS")
  echo "== $target: $seconds s on $dir/corpus ($(files_in "$dir/corpus") inputs)"
  local start=$SECONDS status=0
  (cd "$dir" && "$build/fuzz/${target}_fuzzer" "${fuzz_flags[@]}" \
    $(dict_flags "$target") "${extra[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$dir/" corpus) 2>&1 | tee "$dir/last.log" || status=$?
  echo "== $target: $(executions "$dir/last.log") executions in $((SECONDS - start)) s," \
    "corpus $(files_in "$dir/corpus") inputs ($(files_in "$root/fuzz/corpus/$target") seeds)," \
    "$(outcome "$status" "$dir")"
  return "$status"
}

# One target of the bounded run, on its committed seeds; new inputs go to
# the first folder, so the committed seeds stay as they are. Leaves its log,
# exit status and duration in its folder.
run_ci_target() {
  local target=$1 seconds=$2 dir="$work/ci/$1"
  local start=$SECONDS status=0
  "$build/fuzz/${target}_fuzzer" "${fuzz_flags[@]}" $(dict_flags "$target") \
    -max_total_time="$seconds" -artifact_prefix="$dir/" \
    "$dir/new" "$root/fuzz/corpus/$target" >"$dir/log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$dir/outcome"
}

run_ci() {
  local seconds=$1 jobs=${QUILLET_FUZZ_JOBS:-$(nproc)} failed=()
  build_fuzzers "${targets[@]/%/_fuzzer}"
  echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time"
  local target running=0
  for target in "${targets[@]}"; do
    rm -rf "$work/ci/$target"
    mkdir -p "$work/ci/$target/new"
  done
  # Each campaign is one process on one core: as many side by side as
  # there are cores, the next starting as soon as one ends.
  for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
    run_ci_target "$target" "$seconds" &
    running=$((running + 1))
  done
  wait || true
  for target in "${targets[@]}"; do
    local dir="$work/ci/$target" status took
    read -r status took <"$dir/outcome" || { status=1; took=0; }
    echo "fuzz $target: $(executions "$dir/log") executions in $took s," \
      "$([ "$status" = 0 ] && echo "no finding" || echo "FINDING (exit $status)")"
    if [ "$status" != 0 ]; then
      failed+=("$target")
      grep -E 'ERROR:|SUMMARY:|quillet fuzz oracle failed|Test unit written' "$dir/log" | head -n 20 >&2 || true
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: findings in ${failed[*]}; logs and inputs in $work/ci" >&2
    return 1
  fi
}

make_seeds() {
  build_fuzzers fuzz_seeds
  "$build/fuzz/fuzz_seeds" "$root/fuzz/corpus"
  cp "$root/app/testdata/google-services/"*.json "$root/fuzz/corpus/config_loader/"
  local tmp
  tmp=$(mktemp -d)
  for json in "$root/heartbeat/testdata/"*.json; do
    flatc -b -o "$tmp" "$root/heartbeat/heartbeat_file.fbs" "$json"
    local name
    name=$(basename "$json" .json)
    cp "$tmp/$name.bin" "$root/fuzz/corpus/heartbeat_reader/flatc-$name"
  done
  rm -rf "$tmp"
}

case "${1:-}" in
  --ci)
    [ $# -le 2 ] || usage
    run_ci "${2:-${QUILLET_FUZZ_SECONDS:-60}}" ;;
  --seeds)
    [ $# -eq 1 ] || usage
    make_seeds ;;
  channel_messages|codec|config_loader|heartbeat_reader)
    [ $# -le 2 ] || usage
    run_campaign "$1" "${2:-600}" ;;
  *) usage ;;
esac
