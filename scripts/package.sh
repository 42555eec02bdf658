#!/usr/bin/env bash
# Makes what ships, in build/dist/:
#   Quillet-<version>-x64.msi           the Windows installer (per user, no
#                                       administrator rights)
#   Quillet-<version>-windows-x64.zip   the bundle folder as it ships
#   symbols/<binary>.debug              the debug information of each
#                                       shipped binary, tied to it by a GNU
#                                       debug link
#   sizes.txt                           the bundle's size with and without
#                                       debug information
# The version is the build's QUILLET_VERSION (the top-level CMakeLists.txt).
#
# Usage: scripts/package.sh
#   QUILLET_BUILD_DIR  the Windows build folder to package (default build/)
#   QUILLET_DIST_DIR   where the files go (default build/dist)
#   QUILLET_VERSION    builds this version instead (tests make a higher one
#                      this way, in a build folder of their own)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=$(quillet_build_dir windows)
dist=$(realpath -m "${QUILLET_DIST_DIR:-$root/build/dist}")

bash "$root/scripts/setup.sh"
quillet_build windows --target Quillet

version=$(sed -n 's/^QUILLET_VERSION:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no QUILLET_VERSION in $build" >&2; exit 1; }
name="Quillet-$version-windows-x64"
staging="$dist/$name"
rm -rf "$dist"
mkdir -p "$dist/symbols"
cp -a "$build/bundle" "$staging"

# Debug information out of every shipped binary into its own file; the
# binary keeps a link naming that file and its checksum, which debuggers and
# addr2line follow.
objcopy=x86_64-w64-mingw32-objcopy
while IFS= read -r -d '' binary; do
  relative=${binary#"$staging/"}
  symbols="$dist/symbols/$(basename "$relative").debug"
  "$objcopy" --only-keep-debug "$binary" "$symbols"
  (cd "$(dirname "$symbols")" &&
     "$objcopy" --strip-debug --strip-unneeded \
       --add-gnu-debuglink="$(basename "$symbols")" "$binary")
done < <(find "$staging" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \) -print0)

{
  echo "bundle with debug information: $(du -sb "$build/bundle" | cut -f1) bytes"
  echo "bundle as shipped: $(du -sb "$staging" | cut -f1) bytes"
  echo "symbol files: $(du -sb "$dist/symbols" | cut -f1) bytes"
} >"$dist/sizes.txt"

(cd "$dist" && python3 -m zipfile -c "$name.zip" "$name")

python3 "$root/packaging/make_wxs.py" "$staging" "$version" "$dist/quillet.wxs"
# wixl takes source paths relative to the folder it runs in.
(cd "$staging" && wixl --arch x64 -o "$dist/Quillet-$version-x64.msi" "$dist/quillet.wxs")
rm -rf "$staging" "$dist/quillet.wxs"

echo "package: $dist/Quillet-$version-x64.msi"
echo "package: $dist/$name.zip"
cat "$dist/sizes.txt"
