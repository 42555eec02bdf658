#!/usr/bin/env bash
# Configures build/ from the windows preset (CMakePresets.json: Ninja, the
# MinGW-w64 toolchain, Release) and builds everything for Windows x86-64.
# Usage: scripts/build.sh [extra cmake --build arguments]
# QUILLET_BUILD_DIR chooses another build folder (default: build/).
set -euo pipefail
source "$(dirname "$0")/preset.sh"
quillet_build windows "$@"
