#!/usr/bin/env bash
# Checks or applies the repository's .clang-format on every C and C++ file
# that git tracks, with Debian 12's clang-format 14 (another version may lay
# the same code out differently).
#
#   scripts/format.sh [--check]   lists the files that differ, fails if any
#   scripts/format.sh --fix       rewrites them in place
#
# Fuzz corpora and everything generated at build time are not tracked C++
# sources, so they are never touched; build/ is never looked at.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=clang-format-14

mode=${1:---check}
case "$mode" in
  --check|--fix) [ $# -le 1 ] || mode=usage ;;
  *) mode=usage ;;
esac
if [ "$mode" = usage ]; then
  echo "usage: scripts/format.sh [--check|--fix]" >&2
  exit 2
fi
command -v "$clang_format" >/dev/null || {
  echo "format: $clang_format not found; scripts/setup.sh installs it" >&2
  exit 1
}

cd "$root"
mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' \
  ':!:fuzz/corpus/**' ':!:build/**')
[ ${#files[@]} -gt 0 ] || { echo "format: no C or C++ files tracked" >&2; exit 1; }

if [ "$mode" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i --style=file
  echo "format: ${#files[@]} files formatted"
  exit 0
fi

# A file is unformatted when clang-format would change it; the list names
# them, the first ones with the lines concerned. Any other failure of
# clang-format (an unreadable style, say) fails the check as well.
status=0
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 50 "$clang_format" --dry-run -Werror --style=file 2>&1) || status=$?
mapfile -t bad < <(printf '%s\n' "$report" |
  grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u)
if [ $status != 0 ] || [ ${#bad[@]} -gt 0 ]; then
  printf '%s\n' "$report" | head -n 40 >&2
  if [ ${#bad[@]} -gt 0 ]; then
    echo "format: ${#bad[@]} of ${#files[@]} files differ from .clang-format:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "format: scripts/format.sh --fix rewrites them" >&2
  else
    echo "format: $clang_format failed (exit $status)" >&2
  fi
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
