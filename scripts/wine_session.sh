#!/usr/bin/env bash
# Runs a command inside one Wine session: a fresh, throw-away WINEPREFIX
# (unless one is given), one persistent wineserver for the whole command, and
# no window manager waits. Ends the session's wineserver afterwards.
#
# A fresh prefix is a copy of a pristine one that this script makes once per
# Wine version and recipe (below) and keeps outside the checkout, in
# $QUILLET_WINE_TEMPLATES (default ~/.cache/quillet), as the compiler cache
# is kept: making a prefix takes wineboot about 13 s, copying one about 1 s.
# The copy holds nothing of an earlier session; a prefix given in
# WINEPREFIX is set up in place, as before.
# Usage: scripts/wine_session.sh <command> [arguments]
set -uo pipefail

export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}

# Sets up the prefix $WINEPREFIX and ends its wineserver, so that every
# change is on disk.
init_prefix() {
  wineserver -p >/dev/null 2>&1
  # No Mono or Gecko installers: nothing here needs them, and their prompts
  # would wait for a user.
  WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
  # Unmanaged windows: without a window manager Wine otherwise waits about
  # two seconds for every top-level window it destroys.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N \
    /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}

# Prints the pristine prefix for this Wine and this recipe, making it first
# when it is missing; prints nothing when it cannot be made. Sessions that
# start together make it once (the lock), and a prefix appears under its
# name only whole (the rename). Prefixes of other versions go.
template_prefix() {
  local root=${QUILLET_WINE_TEMPLATES:-${XDG_CACHE_HOME:-$HOME/.cache}/quillet}
  local key
  key=$({ wine --version; echo "$WINEARCH"; declare -f init_prefix; } |
    sha256sum | cut -c1-16)
  local template="$root/wine-prefix-$key"
  mkdir -p "$root" 2>/dev/null || return 0
  (
    flock 9 || exit 1
    # A prefix without its registry is not a prefix (a copy cut short by
    # hand, say): it is made again.
    if [ ! -f "$template/system.reg" ] || [ ! -f "$template/user.reg" ]; then
      rm -rf "$root"/wine-prefix-* "$root"/wine-prefix-making.*
      local making
      making=$(mktemp -d "$root/wine-prefix-making.XXXXXX") || exit 1
      WINEPREFIX=$making init_prefix
      mv "$making" "$template" || { rm -rf "$making"; exit 1; }
    fi
  ) 9>"$root/wine-prefix.lock" || return 0
  echo "$template"
}

own_prefix=0
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quillet-wine.XXXXXX")
  own_prefix=1
fi
export WINEPREFIX

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ $own_prefix = 1 ]; then rm -rf "$WINEPREFIX"; fi
}
trap cleanup EXIT

template=
[ $own_prefix = 1 ] && template=$(template_prefix)
if [ -z "$template" ] || ! cp -a "$template/." "$WINEPREFIX/"; then
  # No copy: the prefix is set up where it is (a partial copy goes first).
  [ $own_prefix = 1 ] && find "$WINEPREFIX" -mindepth 1 -delete 2>/dev/null
  init_prefix
fi
wineserver -p >/dev/null 2>&1
# The session's system processes start now, away from the command's
# standard streams: started by the command's first program they would hold
# its output open (a waiting ctest) until the session ends.
wineboot >/dev/null 2>&1

"$@"
