#!/usr/bin/env bash
# Tests what ships: makes the installer of the build's version
# (scripts/package.sh) and of a higher one (the same script with
# QUILLET_VERSION, in build-next/: beside build/, so that the compiler
# cache's relative paths are the same and it compiles next to nothing),
# then runs the installer test
# (tests/installer_test.exe) in a throw-away Wine prefix on a virtual
# display: install, run, upgrade, a refused downgrade, uninstall, and
# damaged packages.
# Arguments go to the installer test (e.g. --gtest_filter=...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=$(quillet_build_dir windows)

bash "$root/scripts/package.sh"
quillet_build windows --target installer_test
version=$(sed -n 's/^QUILLET_VERSION:STRING=//p' "$build/CMakeCache.txt")
# The next patch version, one build later: 1.0.0+1 gives 1.0.1+2.
next=$(echo "$version" |
  awk -F'[.+]' '{ printf "%d.%d.%d+%d", $1, $2, $3 + 1, $4 + 1 }')
QUILLET_BUILD_DIR="$root/build-next" QUILLET_VERSION="$next" \
  QUILLET_DIST_DIR="$root/build/dist-next" bash "$root/scripts/package.sh" >/dev/null

winepath() { echo "Z:${1//\//\\}"; }
export QUILLET_MSI QUILLET_MSI_VERSION QUILLET_NEXT_MSI QUILLET_NEXT_MSI_VERSION
QUILLET_MSI=$(winepath "$root/build/dist/Quillet-$version-x64.msi")
QUILLET_MSI_VERSION=$version
QUILLET_NEXT_MSI=$(winepath "$root/build/dist-next/Quillet-$next-x64.msi")
QUILLET_NEXT_MSI_VERSION=$next
unset WINEPREFIX
# No menu entries on the machine running the tests for the shortcuts the
# installer makes.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$root/scripts/wine_session.sh" \
  wine "$build/tests/installer_test.exe" "$@"
