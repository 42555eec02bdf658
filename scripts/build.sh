#!/usr/bin/env bash
# Configures build/ from the windows preset (CMakePresets.json: Ninja, the
# MinGW-w64 toolchain, Release) and builds everything for Windows x86-64.
# Installs what it needs first (scripts/setup.sh).
# Usage: scripts/build.sh [extra cmake --build arguments]
# QUILLET_BUILD_DIR chooses another build folder (default: build/).
set -euo pipefail
# What the build needs comes first, so that a fresh clone builds too (when
# everything is present this only checks).
bash "$(dirname "$0")/setup.sh"
source "$(dirname "$0")/preset.sh"
quillet_build windows "$@"
