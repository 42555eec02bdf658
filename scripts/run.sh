#!/usr/bin/env bash
# Builds what a run needs (the bundle, and the screenshot tool when there is
# no display) and starts Quillet on Wine, in the user's Wine prefix, with any
# arguments handed to the program.
#
# The program runs in the folder QUILLET_WORKDIR (default: the demo's sample
# configuration, dart_app/sample), where it looks for google-services.json
# or google-services-desktop.json. Point QUILLET_WORKDIR at a folder holding
# your own google-services.json to see your project instead, or at an empty
# one to see the guidance shown without any configuration.
#
# On a display, the window opens there and the program runs until it is
# closed. Without one, it runs on a virtual display: the demo window is
# saved as a screenshot, its path is printed, and the window is then closed,
# as nobody could close it by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLET_BUILD_DIR:-$root/build}"
workdir="${QUILLET_WORKDIR:-$root/dart_app/sample}"
[ -d "$workdir" ] || { echo "run: QUILLET_WORKDIR $workdir is not a folder" >&2; exit 1; }

bash "$root/scripts/setup.sh"
targets=(--target Quillet)
[ -n "${DISPLAY:-}" ] || targets+=(quillet_screenshot)
bash "$root/scripts/build.sh" "${targets[@]}"
export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix is created without the Mono and Gecko installers, whose
# prompts would wait for a user; the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}
export QUILLET_EXE="$build/bundle/Quillet.exe"
export QUILLET_SCREENSHOT_EXE="$build/tests/quillet_screenshot.exe"
export QUILLET_SCREENSHOT="${QUILLET_SCREENSHOT:-$build/screenshots/quillet-demo.png}"
cd "$workdir"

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
