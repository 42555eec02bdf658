#!/usr/bin/env bash
# Builds Quillet and starts it on Wine, in the user's Wine prefix, on a
# virtual display when there is no display. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLET_BUILD_DIR:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix is created without the Mono and Gecko installers, whose
# prompts would wait for a user; the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}
export QUILLET_EXE="$build/bundle/Quillet.exe"

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$QUILLET_EXE" "$@"
fi
# The virtual display ends with the program; Wine's helper processes end
# with it instead of complaining about a lost display.
exec xvfb-run -a bash -c 'wine "$QUILLET_EXE" "$@"; rc=$?; wineserver -k; exit $rc' quillet "$@"
