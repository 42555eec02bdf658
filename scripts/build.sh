#!/usr/bin/env bash
# Configures (once) and builds everything for Windows x86-64 into build/.
# Usage: scripts/build.sh [extra cmake --build arguments]
# QUILLET_BUILD_DIR chooses another build folder (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLET_BUILD_DIR:-$root/build}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQUILLET_FLATBUFFERS_SOURCE="$root/build/deps/flatbuffers-src" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" "$@"
