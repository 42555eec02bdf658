#!/usr/bin/env bash
# Decodes the heartbeat files that heartbeat_test wrote (written_*.bin in the
# given folder) with flatc against the schema, and compares each with the
# record it should hold (written_*.json), both put in flatc's own JSON form.
# Usage: flatc_check.sh <flatc> <schema.fbs> <expected-folder> <written-folder>
set -euo pipefail
flatc=$1
schema=$2
expected_dir=$3
written_dir=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for expected in "$expected_dir"/written_*.json; do
  name=$(basename "$expected" .json)
  written="$written_dir/$name.bin"
  if [ ! -s "$written" ]; then
    echo "FAIL $name: $written is missing or empty"
    status=1
    continue
  fi
  "$flatc" --json --strict-json -o "$work/expected" "$schema" "$expected"
  if ! "$flatc" --json --strict-json --raw-binary -o "$work/decoded" "$schema" -- "$written"; then
    echo "FAIL $name: flatc could not decode $written"
    status=1
    continue
  fi
  if diff -u "$work/expected/$name.json" "$work/decoded/$name.json"; then
    echo "ok   $name"
  else
    echo "FAIL $name: decoded record differs"
    status=1
  fi
done
exit $status
