#!/usr/bin/env bash
# Remakes docs/demo.png, the picture of the demo window at the top of the
# README, from the real program: the run command on a virtual display, with
# the demo's sample configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unset DISPLAY
QUILLET_SCREENSHOT="$root/docs/demo.png" exec bash "$root/scripts/run.sh" "$@"
