#!/usr/bin/env bash
# Installs what building and running Quillet needs on a Debian machine, as root:
# the MinGW-w64 cross compiler with its zlib (the tests' screenshots), Wine,
# a virtual display, flatbuffers and
# GoogleTest, clang with its sanitizer and libFuzzer runtimes (and LLVM's
# symboliser, for readable reports) for the native build and, with LLVM's
# linker, for the second compiler of the Windows code, ccache (every
# build goes through it), clang-format 14 (the format check), Debian's
# Windows Installer tools (wixl, msitools) for packaging, osslsigncode and
# openssl for signing it and its tests' certificates, and unpacks
# Debian's flatbuffers source into the build tree (QUILLET_DEPS_DIR, default
# build-deps/).
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# The folder the builds take flatbuffers' source from: scripts/preset.sh
# says where (QUILLET_DEPS_DIR, default build-deps/).
source "$root/scripts/preset.sh"
deps_dir=$quillet_deps_dir

packages=(cmake ninja-build python3 mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
          wine wine64 xvfb xauth
          flatbuffers-compiler googletest dpkg-dev nlohmann-json3-dev
          clang libclang-rt-14-dev llvm lld ccache clang-format-14 wixl msitools
          valgrind osslsigncode openssl)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# A deb-src entry is made from the machine's own Debian source list, so the
# mirror stays whatever this machine already uses.
have_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}
added_src=0
if ! have_src; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/quillet-deb-src.sources
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' \
      > /etc/apt/sources.list.d/quillet-deb-src.list
  else
    echo "setup: no Debian source list found to copy a deb-src entry from" >&2
    exit 1
  fi
  added_src=1
fi

src_dir="$deps_dir/flatbuffers-src"
if [ ${#missing[@]} -gt 0 ] || [ $added_src = 1 ] || [ ! -f "$src_dir/CMakeLists.txt" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

if [ ! -f "$src_dir/CMakeLists.txt" ]; then
  echo "setup: unpacking Debian's flatbuffers source"
  tmp="$deps_dir/flatbuffers-download"
  rm -rf "$tmp" && mkdir -p "$tmp"
  (cd "$tmp" && apt-get source -qq flatbuffers=2.0.8* >/dev/null 2>&1 \
     || apt-get source -qq flatbuffers >/dev/null)
  unpacked=$(find "$tmp" -maxdepth 1 -mindepth 1 -type d -name 'flatbuffers-*' | head -n 1)
  [ -n "$unpacked" ] || { echo "setup: flatbuffers source did not unpack" >&2; exit 1; }
  rm -rf "$src_dir"
  mv "$unpacked" "$src_dir"
  rm -rf "$tmp"
fi
