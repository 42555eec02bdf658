#!/usr/bin/env bash
# Configures a build folder from its preset in CMakePresets.json and builds
# it: the one place where scripts turn a preset into a build folder.
#
#   scripts/preset.sh PRESET [cmake --build arguments]   configure and build
#   scripts/preset.sh --dir PRESET                        print its build folder
#
# PRESET is windows, windows-clang, native-asan, native-tsan or native-plain. The folders
# are the presets' own unless moved: QUILLET_BUILD_DIR for windows (default
# build/), QUILLET_NATIVE_BUILD_ROOT for the native-* folders (default
# build/, each in <root>/<preset>). QUILLET_DEPS_DIR is where set-up unpacked
# flatbuffers' source (default build-deps/: at the depth of build/ and
# build-next/, so that their compile lines, made relative by the compiler
# cache, are the same). QUILLET_VERSION builds the
# windows preset as another product version (scripts/package_test.sh).
#
# The preset is applied on every call, so an option changed in
# CMakePresets.json or here always reaches an existing folder; when the
# presets or these settings differ from the folder's last configuration, it
# is configured afresh, so an option taken out of a preset leaves no trace.
# Unchanged, this costs a second or two and rebuilds nothing.
#
# Scripts source this file for quillet_build_dir, quillet_build and
# quillet_windows_path.

quillet_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quillet_deps_dir="${QUILLET_DEPS_DIR:-$quillet_root/build-deps}"

quillet_build_dir() {
  case "$1" in
    windows) echo "${QUILLET_BUILD_DIR:-$quillet_root/build}" ;;
    windows-clang)
      echo "${QUILLET_CLANG_BUILD_DIR:-${QUILLET_BUILD_DIR:-$quillet_root/build}/windows-clang}" ;;
    native-asan|native-tsan|native-plain)
      echo "${QUILLET_NATIVE_BUILD_ROOT:-$quillet_root/build}/$1" ;;
    *) echo "preset: unknown preset '$1' (windows, windows-clang, native-asan, native-tsan, native-plain)" >&2
       return 2 ;;
  esac
}

quillet_configure() {
  local preset=$1 dir
  dir=$(quillet_build_dir "$preset")
  local args=(--preset "$preset" -B "$dir"
              -DQUILLET_FLATBUFFERS_SOURCE="$quillet_deps_dir/flatbuffers-src")
  # Another product version than the one the top-level CMakeLists.txt
  # writes, for packaging tests.
  if [ "$preset" = windows ] && [ -n "${QUILLET_VERSION:-}" ]; then
    args+=(-DQUILLET_VERSION="$QUILLET_VERSION")
  fi
  local state
  state="$(cat "$quillet_root/CMakePresets.json") ${args[*]}"
  state=$(printf '%s' "$state" | sha256sum | cut -d' ' -f1)
  local stamp="$dir/quillet-preset.sha256" fresh=()
  if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$state" ]; then
    fresh=(--fresh)
  fi
  mkdir -p "$dir"
  local log="$dir/quillet-configure.log"
  if ! (cd "$quillet_root" && cmake "${args[@]}" "${fresh[@]}") >"$log" 2>&1; then
    cat "$log" >&2
    echo "preset: configuring $preset in $dir failed" >&2
    return 1
  fi
  echo "$state" >"$stamp"
}

# quillet_windows_path PATH: PATH (absolute, on this machine) as Wine's Z:
# drive names it, without asking Wine (winepath would start a wineserver).
quillet_windows_path() { echo "Z:${1//\//\\}"; }

# quillet_build PRESET [cmake --build arguments]
quillet_build() {
  local preset=$1 dir
  shift
  dir=$(quillet_build_dir "$preset")
  quillet_configure "$preset"
  cmake --build "$dir" -j "$(nproc)" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ "${1:-}" = --dir ] && [ $# -eq 2 ]; then
    quillet_build_dir "$2"
  elif [ $# -ge 1 ] && [ "${1#-}" = "$1" ]; then
    quillet_build "$@"
  else
    echo "usage: scripts/preset.sh PRESET [cmake --build arguments] | --dir PRESET" >&2
    exit 2
  fi
fi
