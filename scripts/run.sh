#!/usr/bin/env bash
# Builds Quillet and starts it on Wine, on a virtual display when there is
# no display. Arguments are handed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
export WINEDEBUG=${WINEDEBUG:--all}
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$root/build/bundle/Quillet.exe" "$@"
else
  exec xvfb-run -a wine "$root/build/bundle/Quillet.exe" "$@"
fi
