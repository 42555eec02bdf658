#!/usr/bin/env bash
# Tests what ships, signed as a release is:
#
# 1. Makes a throw-away root, code-signing certificate and time-stamping
#    key (tests/testing/signing.sh) and starts a time-stamping authority on
#    this machine (tests/testing/timestamp_server.py: RFC 3161 over HTTP,
#    answered by `openssl ts -reply`), so signing needs no network.
# 2. scripts/package.sh refuses certificates that cannot sign code: a wrong
#    password, an expired one, one without the code-signing usage.
# 3. Makes the signed installers of the build's version (1.0.0+1), of the
#    next build of it (1.0.0+2) and of the next patch version (1.0.1+2), in
#    build/test-dist/{this,bump,next}: the last two from build-next/
#    (beside build/, so that the compiler cache's relative paths are the
#    same and it compiles next to nothing). build/dist is left alone.
# 4. osslsigncode verifies, against the throw-away root alone, every shipped
#    binary and the package; a copy with a changed byte, an unsigned copy
#    and a copy signed with the TLS-only certificate fail.
# 5. A crash address resolves: an exported function's address in the
#    shipped library, found as the README says, gives its own source file
#    and line from the symbol files.
# 6. Runs each installer test (tests/installer_test.exe) in a throw-away
#    Wine prefix of its own on a virtual display.
# Arguments go to the installer test's listing (e.g. --gtest_filter=...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/preset.sh"
source "$root/tests/testing/signing.sh"
build=$(quillet_build_dir windows)

work=$(mktemp -d)
tsa_pid=
cleanup() {
  if [ -n "$tsa_pid" ]; then kill "$tsa_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check DESCRIPTION COMMAND...: the command must succeed
  local description=$1
  shift
  if "$@"; then echo "package test: ok: $description"
  else echo "package test: FAILED: $description" >&2; failures=$((failures + 1)); fi
}

# 1. Signing material and the local time-stamping authority.
signing="$work/signing"
make_test_signing "$signing"
python3 "$root/tests/testing/timestamp_server.py" "$signing/tsa.cnf" "$work/tsa-port" &
tsa_pid=$!
for _ in $(seq 100); do [ -s "$work/tsa-port" ] && break; sleep 0.1; done
[ -s "$work/tsa-port" ] || { echo "package test: the time-stamping authority did not start" >&2; exit 1; }
export QUILLET_SIGN_PKCS12="$signing/code.p12"
export QUILLET_SIGN_PASSWORD_FILE="$signing/password"
export QUILLET_SIGN_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/tsa-port")"

# 2. Certificates that cannot sign code fail the step and leave nothing.
refused() {  # refused PKCS12 PASSWORD_FILE
  local dist="$work/refused"
  mkdir -p "$dist" && touch "$dist/stale.msi"
  ! QUILLET_SIGN_PKCS12="$signing/$1" QUILLET_SIGN_PASSWORD_FILE="$signing/$2" \
      QUILLET_DIST_DIR="$dist" bash "$root/scripts/package.sh" >"$work/refused.log" 2>&1 &&
    [ ! -e "$dist" ] && ! grep -q "$(cat "$signing/$2")" "$work/refused.log"
}
check "a wrong password is refused" refused code.p12 wrong-password
check "an expired certificate is refused" refused expired.p12 password
check "a certificate not for code signing is refused" refused server.p12 password

# 3. The signed packages.
QUILLET_DIST_DIR="$root/build/test-dist/this" bash "$root/scripts/package.sh"
# Under the lock package.sh takes: the reproducibility test packages build/
# beside this one.
(flock 9 && quillet_build windows --target installer_test) 9>"$build/quillet-package.lock"
version=$(sed -n 's/^QUILLET_VERSION:STRING=//p' "$build/CMakeCache.txt")
# One build later (1.0.0+1 gives 1.0.0+2), and the next patch version one
# build later (1.0.1+2).
bump=$(echo "$version" | awk -F'[.+]' '{ printf "%d.%d.%d+%d", $1, $2, $3, $4 + 1 }')
next=$(echo "$version" | awk -F'[.+]' '{ printf "%d.%d.%d+%d", $1, $2, $3 + 1, $4 + 1 }')
for other in bump next; do
  QUILLET_BUILD_DIR="$root/build-next" QUILLET_VERSION="${!other}" \
    QUILLET_DIST_DIR="$root/build/test-dist/$other" bash "$root/scripts/package.sh" >/dev/null
done
dist="$root/build/test-dist/this"
msi="$dist/Quillet-$version-x64.msi"

# 4. Signatures, checked against the throw-away root only.
verified() {
  osslsigncode verify -in "$1" -CAfile "$signing/root.pem" \
    -TSA-CAfile "$signing/root.pem" >"$work/verify.log" 2>&1 &&
    grep -q "Timestamp Server Signature verification: ok" "$work/verify.log"
}
unzipped="$work/unzipped"
mkdir -p "$unzipped"
(cd "$unzipped" && python3 -m zipfile -e "$dist/Quillet-$version-windows-x64.zip" .)
while IFS= read -r -d '' file; do
  check "signed and time-stamped: ${file#"$unzipped/"}" verified "$file"
done < <(find "$unzipped" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.so' \) -print0 | sort -z)
check "signed and time-stamped: the package" verified "$msi"
tampered() {  # tampered FILE: a copy with one byte of its contents changed
  python3 -c 'import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 3] ^= 1
open(sys.argv[2], "wb").write(data)' "$1" "$work/tampered"
  ! verified "$work/tampered"
}
check "a changed byte fails: Quillet.exe" tampered "$unzipped/Quillet-$version-windows-x64/Quillet.exe"
check "a changed byte fails: the package" tampered "$msi"
check "an unsigned copy fails" eval '! verified "$build/bundle/flutter_windows.dll"'
osslsigncode sign -pkcs12 "$signing/server.p12" -readpass "$signing/password" -h sha256 \
  -ts "$QUILLET_SIGN_TIMESTAMP_URL" -in "$build/bundle/flutter_windows.dll" \
  -out "$work/server-signed.dll" >/dev/null
check "a certificate not for code signing fails" eval '! verified "$work/server-signed.dll"'

# 5. A crash address: the README's way from module and offset to a line.
crash_address_resolves() {
  local library="$unzipped/Quillet-$version-windows-x64/flutter_windows.dll"
  local function=FlutterDesktopEngineCreate
  local objdump=x86_64-w64-mingw32-objdump base index rva
  base=$("$objdump" -p "$library" | awk '$1 == "ImageBase" { print $2 }')
  index=$("$objdump" -p "$library" |
    awk -v f="$function" '/Ordinal\/Name Pointer/ { on = 1 } on && $NF == f { gsub(/[][]/, ""); print $1; exit }')
  rva=$("$objdump" -p "$library" |
    awk -v i="$index" '/Export Address Table --/ { on = 1; next } on && $0 ~ /Export RVA/ { gsub(/[][]/, " "); if ($1 == i) { print $(NF - 2); exit } }')
  [ -n "$base" ] && [ -n "$index" ] && [ -n "$rva" ] || { echo "no export $function" >&2; return 1; }
  local address result name where file line
  address=$(printf '0x%x' $((0x$base + 0x$rva)))
  result=$(x86_64-w64-mingw32-addr2line -f -C -e "$dist/symbols/flutter_windows.dll.debug" "$address")
  name=$(echo "$result" | sed -n 1p)
  where=$(echo "$result" | sed -n 2p)
  # Relative to the checkout, where a maintainer runs addr2line.
  file=$(cd "$root" && realpath -m --relative-to=. "${where%:*}")
  line=${where##*:}
  echo "package test: $function at $address (offset 0x$rva): $name, $file:$line"
  # Its own file, and a line of its definition (signature to closing brace).
  [ "$name" = "$function" ] && [ "$file" = embedding/dll/flutter_windows.cpp ] || return 1
  local first last
  first=$(grep -n "^[A-Za-z].* $function(" "$root/$file" | head -n 1 | cut -d: -f1)
  last=$(awk -v s="$first" 'NR > s && /^}/ { print NR; exit }' "$root/$file")
  [ -n "$first" ] && [ "$line" -ge "$first" ] && [ "$line" -le "$last" ]
}
check "a crash address resolves to its function and line" crash_address_resolves

# 6. The installer tests, each in a fresh prefix.
export QUILLET_MSI QUILLET_MSI_VERSION QUILLET_BUMP_MSI QUILLET_BUMP_MSI_VERSION
export QUILLET_NEXT_MSI QUILLET_NEXT_MSI_VERSION QUILLET_SIGNED=1
QUILLET_MSI=$(quillet_windows_path "$msi")
QUILLET_MSI_VERSION=$version
QUILLET_BUMP_MSI=$(quillet_windows_path "$root/build/test-dist/bump/Quillet-$bump-x64.msi")
QUILLET_BUMP_MSI_VERSION=$bump
QUILLET_NEXT_MSI=$(quillet_windows_path "$root/build/test-dist/next/Quillet-$next-x64.msi")
QUILLET_NEXT_MSI_VERSION=$next
unset WINEPREFIX
# No menu entries on the machine running the tests for the shortcuts the
# installer makes.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
export QUILLET_INSTALLER_TEST="$build/tests/installer_test.exe"
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
  session="$1"
  shift
  tests=$(bash "$session" wine "$QUILLET_INSTALLER_TEST" --gtest_list_tests "$@" |
    tr -d "\r" | awk "/^[^ ]/ { suite = \$1 } /^  / { print suite \$1 }")
  [ -n "$tests" ] || { echo "package test: no installer test to run" >&2; exit 1; }
  status=0
  for test in $tests; do
    bash "$session" wine "$QUILLET_INSTALLER_TEST" --gtest_filter="$test" || status=1
  done
  exit $status' installer "$root/scripts/wine_session.sh" "$@" ||
  failures=$((failures + 1))

if [ $failures -gt 0 ]; then
  echo "package test: $failures check(s) failed" >&2
  exit 1
fi
echo "package test: all checks passed"
