#!/usr/bin/env bash
# Makes what ships, in build/dist/:
#   Quillet-<version>-x64.msi           the Windows installer (per user, no
#                                       administrator rights)
#   Quillet-<version>-windows-x64.zip   the bundle folder as it ships
#   symbols/<binary>.debug              the debug information of each
#                                       shipped binary, tied to it by a GNU
#                                       debug link
#   SHA256SUMS                          the hashes of the three above
#                                       (sha256sum -c SHA256SUMS checks them)
#   sizes.txt                           the bundle's size with and without
#                                       debug information
# The version is the build's QUILLET_VERSION (the top-level CMakeLists.txt).
#
# Two runs on one commit give the same bytes, wherever the checkout and
# whenever the build: every time stamp is the last commit's time
# (SOURCE_DATE_EPOCH when set, as in a copy without git), and no path of
# the building machine is in a binary or a symbol file.
#
# Signing (Authenticode, with osslsigncode): when QUILLET_SIGN_PKCS12 names
# a PKCS#12 file, every shipped .exe, .dll and .so is signed after stripping
# and before the package is built, and then the package. Its password is the
# first line of the file QUILLET_SIGN_PASSWORD_FILE names (never an
# argument); QUILLET_SIGN_TIMESTAMP_URL optionally names an RFC 3161
# time-stamping authority. A certificate that cannot sign code (a wrong
# password, not valid now, no code-signing usage) fails the step, and then
# nothing is left in build/dist. Without QUILLET_SIGN_PKCS12 the files are
# unsigned, and one line says so.
#
# Usage: scripts/package.sh
#   QUILLET_BUILD_DIR  the Windows build folder to package (default build/)
#   QUILLET_DIST_DIR   where the files go (default build/dist)
#   QUILLET_VERSION    builds this version instead (tests make other ones
#                      this way, in a build folder of their own)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
build=$(quillet_build_dir windows)
dist=$(realpath -m "${QUILLET_DIST_DIR:-$root/build/dist}")
reproducible="$root/packaging/reproducible.py"

bash "$root/scripts/setup.sh"

# One packaging of a build folder at a time: the test command packages
# build/ from two phases that run side by side.
mkdir -p "$build"
exec 9>"$build/quillet-package.lock"
flock 9

# Private scratch space: the certificate and the password's copy live here.
scratch=$(mktemp -d)
chmod 700 "$scratch"
finished=0
cleanup() {
  rm -rf "$scratch"
  # Half a release is no release: unsigned or missing files never stay.
  if [ $finished = 0 ]; then rm -rf "$dist"; fi
}
trap cleanup EXIT

signing=0
if [ -n "${QUILLET_SIGN_PKCS12:-}" ]; then
  fail() { echo "package: cannot sign with $QUILLET_SIGN_PKCS12: $*" >&2; exit 1; }
  [ -f "$QUILLET_SIGN_PKCS12" ] || fail "no such file"
  [ -n "${QUILLET_SIGN_PASSWORD_FILE:-}" ] && [ -f "$QUILLET_SIGN_PASSWORD_FILE" ] ||
    fail "QUILLET_SIGN_PASSWORD_FILE names no file"
  # osslsigncode reads the file whole: it gets the first line alone, as
  # openssl reads it.
  password="$scratch/password"
  (umask 077 && head -n 1 "$QUILLET_SIGN_PASSWORD_FILE" | tr -d '\r\n' >"$password")
  openssl pkcs12 -in "$QUILLET_SIGN_PKCS12" -passin "file:$password" -nokeys -clcerts \
    -out "$scratch/certificate.pem" 2>/dev/null || fail "wrong password or no PKCS#12 file"
  [ -s "$scratch/certificate.pem" ] || fail "no certificate in it"
  openssl x509 -in "$scratch/certificate.pem" -noout -checkend 0 >/dev/null ||
    fail "the certificate has expired"
  not_before=$(openssl x509 -in "$scratch/certificate.pem" -noout -startdate | cut -d= -f2)
  [ "$(date -u -d "$not_before" +%s)" -le "$(date -u +%s)" ] ||
    fail "the certificate is not valid yet"
  openssl x509 -in "$scratch/certificate.pem" -noout -ext extendedKeyUsage 2>/dev/null |
    grep -q 'Code Signing' || fail "the certificate is not for code signing"
  signing=1
  echo "package: signing with $(openssl x509 -in "$scratch/certificate.pem" -noout -subject)"
else
  echo "package: unsigned (QUILLET_SIGN_PKCS12 names no certificate)"
fi

# sign FILE: Authenticode-signs FILE in place.
sign() {
  local timestamp=()
  [ -n "${QUILLET_SIGN_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$QUILLET_SIGN_TIMESTAMP_URL")
  osslsigncode sign -pkcs12 "$QUILLET_SIGN_PKCS12" -readpass "$password" -h sha256 \
    -n Quillet "${timestamp[@]}" -in "$1" -out "$1.signed" >"$scratch/sign.log" 2>&1 ||
    { cat "$scratch/sign.log" >&2; echo "package: signing $1 failed" >&2; exit 1; }
  mv "$1.signed" "$1"
}

quillet_build windows --target Quillet

version=$(sed -n 's/^QUILLET_VERSION:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no QUILLET_VERSION in $build" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    { echo "package: no git history here: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
epoch=$SOURCE_DATE_EPOCH
name="Quillet-$version-windows-x64"
staging="$dist/$name"
rm -rf "$dist"
mkdir -p "$dist/symbols"
cp -a "$build/bundle" "$staging"

# Debug information out of every shipped binary into its own file; the
# binary keeps a link naming that file and its checksum, which debuggers and
# addr2line follow. Time stamps are fixed before the checksum is taken.
objcopy=x86_64-w64-mingw32-objcopy
while IFS= read -r -d '' binary; do
  relative=${binary#"$staging/"}
  symbols="$dist/symbols/$(basename "$relative").debug"
  "$objcopy" --only-keep-debug "$binary" "$symbols"
  python3 "$reproducible" pe "$symbols" "$epoch"
  (cd "$(dirname "$symbols")" &&
     "$objcopy" --strip-debug --strip-unneeded \
       --add-gnu-debuglink="$(basename "$symbols")" "$binary")
  python3 "$reproducible" pe "$binary" "$epoch"
  if [ $signing = 1 ]; then sign "$binary"; fi
done < <(find "$staging" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \) -print0 | sort -z)

{
  echo "bundle with debug information: $(du -sb "$build/bundle" | cut -f1) bytes"
  echo "bundle as shipped: $(du -sb "$staging" | cut -f1) bytes"
  echo "symbol files: $(du -sb "$dist/symbols" | cut -f1) bytes"
} >"$dist/sizes.txt"

# The cabinet in the package dates its files by their times.
find "$staging" -exec touch -h -d "@$epoch" {} +
python3 "$reproducible" zip "$dist/$name.zip" "$staging" "$epoch"

cp "$build/host/quillet.ico" "$dist/quillet.ico"
python3 "$root/packaging/make_wxs.py" "$staging" "$version" "$dist/quillet.ico" \
  "$dist/quillet.wxs" "$dist/file-versions.txt"
msi="$dist/Quillet-$version-x64.msi"
# wixl takes source paths relative to the folder it runs in.
(cd "$staging" && wixl --arch x64 -o "$msi" "$dist/quillet.wxs")
# wixl leaves every file unversioned: the versions of the binaries that
# have one go in afterwards.
queries=()
while read -r file_id file_version; do
  queries+=(-q "UPDATE \`File\` SET \`Version\` = '$file_version' WHERE \`File\` = '$file_id'")
done <"$dist/file-versions.txt"
[ ${#queries[@]} -eq 0 ] || msibuild "$msi" "${queries[@]}"
python3 "$reproducible" msi "$msi" "$epoch"
if [ $signing = 1 ]; then sign "$msi"; fi
rm -rf "$staging" "$dist/quillet.wxs" "$dist/quillet.ico" "$dist/file-versions.txt"

(cd "$dist" && sha256sum "$(basename "$msi")" "$name.zip" symbols/*.debug >SHA256SUMS)
finished=1
echo "package: $msi"
echo "package: $dist/$name.zip"
cat "$dist/sizes.txt"
