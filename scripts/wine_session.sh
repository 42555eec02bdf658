#!/usr/bin/env bash
# Runs a command inside one Wine session: a fresh, throw-away WINEPREFIX
# (unless one is given), one persistent wineserver for the whole command, and
# no window manager waits. Ends the session's wineserver afterwards.
# Usage: scripts/wine_session.sh <command> [arguments]
set -uo pipefail

own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quillet-wine.XXXXXX")
  own_prefix=1
fi
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ $own_prefix = 1 ]; then rm -rf "$WINEPREFIX"; fi
}
trap cleanup EXIT

wineserver -p >/dev/null 2>&1
# No Mono or Gecko installers: nothing here needs them, and their prompts
# would wait for a user.
WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
# Unmanaged windows: without a window manager Wine otherwise waits about two
# seconds for every top-level window it destroys.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

"$@"
