#!/usr/bin/env bash
# Builds everything and runs every test (unit tests and end-to-end tests,
# all on Wine) under one virtual display and one Wine session.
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
