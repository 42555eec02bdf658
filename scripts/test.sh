#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and end-to-end tests
# on Wine, under one virtual display and one Wine session; then the portable
# code's unit tests natively under AddressSanitizer with
# UndefinedBehaviorSanitizer, under ThreadSanitizer and plainly
# (scripts/native_test.sh); then the fuzz targets over their seed corpora
# for a bounded time (scripts/fuzz.sh --ci).
# Arguments go to the Wine run's ctest (e.g. -R app_test); with any, only
# that run takes place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLET_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
unset WINEPREFIX
# A screen large enough for the main window at 144 DPI (1920x1080) and
# true colour for the screenshots; xvfb-run's default is 640x480x8.
xvfb-run -a -s "-screen 0 2560x1600x24" bash "$root/scripts/wine_session.sh" \
  ctest --test-dir "$build" --output-on-failure "$@"
[ $# -eq 0 ] || exit 0

native_start=$(date +%s)
bash "$root/scripts/native_test.sh"
bash "$root/scripts/fuzz.sh" --ci
echo "test: native runs and fuzzing took $(($(date +%s) - native_start)) s"
