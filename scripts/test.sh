#!/usr/bin/env bash
# Builds everything and runs every test (unit tests and end-to-end tests,
# all on Wine) under one virtual display and one Wine session.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
unset WINEPREFIX
xvfb-run -a bash "$root/scripts/wine_session.sh" \
  ctest --test-dir "$root/build" --output-on-failure "$@"
