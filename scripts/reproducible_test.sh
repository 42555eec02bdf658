#!/usr/bin/env bash
# Proves that what ships is reproducible: the build folder's package
# (scripts/package.sh, unsigned, into build/dist-unsigned) and a second
# build of the same sources made from nothing in a copy of the checkout at
# another path, later, give the same bytes: SHA256SUMS (the package, the
# zip, the symbol files) is the same in both. No path of either checkout,
# of flatbuffers' source or of the home folder may be in any shipped file
# or symbol file.
#
# The second build goes through a compiler cache of its own that starts
# empty: the shared cache could hand both builds the same object for
# different inputs (it hashes the path-mapping options without their
# values, and no working folder) and so hide a difference. Signatures are
# left out: a signature holds its signing time and time stamp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unset QUILLET_SIGN_PKCS12 QUILLET_SIGN_PASSWORD_FILE QUILLET_SIGN_TIMESTAMP_URL
deps=$(realpath -m "${QUILLET_DEPS_DIR:-$root/build-deps}")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy="$work/checkout"
mkdir -p "$copy"
# The files of the checkout as they are, committed or not (but not what
# git ignores, the build folders).
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
   xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
   tar --null -T - -cf -) | tar -xf - -C "$copy"
# flatbuffers' source where the first build has it: at the same place
# relative to the copy when it lies inside the checkout (the compiler cache
# then names it relative to the checkout, and so do the symbol files),
# else at the same absolute path.
copy_deps=$deps
case "$deps" in
  "$root"/*)
    copy_deps="$copy/${deps#"$root"/}"
    mkdir -p "$(dirname "$copy_deps")"
    ln -s "$deps" "$copy_deps" ;;
esac
start=$SECONDS
CCACHE_DIR="$work/ccache" QUILLET_DEPS_DIR="$copy_deps" QUILLET_BUILD_DIR="$copy/build" \
  QUILLET_DIST_DIR="$copy/build/dist" bash "$copy/scripts/package.sh" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; echo "reproducible: the second build failed" >&2; exit 1; }
echo "reproducible: second build in $copy, without the shared compiler cache: $((SECONDS - start)) s"
# The build folder's own, after the second build: the package tests use
# build/ at their start when both run side by side.
first="$root/build/dist-unsigned"
QUILLET_DIST_DIR="$first" bash "$root/scripts/package.sh" >/dev/null

status=0
if diff -u "$first/SHA256SUMS" "$copy/build/dist/SHA256SUMS"; then
  echo "reproducible: ok: both builds give the same bytes:"
  sed 's/^/  /' "$first/SHA256SUMS" | grep -v symbols/
else
  echo "reproducible: FAILED: the builds differ (above)" >&2
  status=1
fi

# Paths of the building machine, in every shipped file and symbol file of
# the second build (the first one's are the same bytes).
unzipped="$work/unzipped"
mkdir -p "$unzipped"
(cd "$unzipped" && python3 -m zipfile -e "$copy"/build/dist/*.zip .)
for path in "$root" "$copy" "$deps" "$HOME"; do
  found=$(grep -rlaF -- "$path" "$unzipped" "$copy/build/dist" || true)
  if [ -n "$found" ]; then
    echo "reproducible: FAILED: $path is in:" >&2
    echo "$found" | sed 's/^/  /' >&2
    status=1
  fi
done
[ $status = 1 ] || echo "reproducible: ok: no path of the building machine in what ships"
exit $status
