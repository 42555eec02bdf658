#!/usr/bin/env bash
# Builds Quillet and starts it on Wine, in the user's Wine prefix, with any
# arguments handed to the program. On a display, the window opens there and
# the program runs until it is closed. Without one, it runs on a virtual
# display: the demo window is saved as a screenshot, its path is printed,
# and the window is then closed, as nobody could close it by hand.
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
export QUILLET_SCREENSHOT_EXE="$build/tests/quillet_screenshot.exe"
export QUILLET_SCREENSHOT="$build/screenshots/quillet-demo.png"

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$QUILLET_EXE" "$@"
fi

mkdir -p "$(dirname "$QUILLET_SCREENSHOT")"
# The virtual display ends with the program; Wine's helper processes end
# with it instead of complaining about a lost display.
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  wine "$QUILLET_EXE" "$@" &
  quillet=$!
  if wine "$QUILLET_SCREENSHOT_EXE" --close "$(winepath -w "$QUILLET_SCREENSHOT")" >/dev/null; then
    echo "Screenshot of the running demo: $QUILLET_SCREENSHOT"
  else
    echo "No screenshot: the window did not appear in time." >&2
    kill "$quillet" 2>/dev/null || true
  fi
  wait "$quillet"; rc=$?
  wineserver -k
  exit $rc' quillet "$@"
