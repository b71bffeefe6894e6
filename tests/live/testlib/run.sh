#!/bin/sh
# tests/live/testlib/run.sh TESTLIB_CHECKOUT [CHECKER_SOURCE]
# From the top of the clone, after the README's first command.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$here/../cases.sh" "$scratch/cases"
python3 "$here/driver.py" "$1" "${2:-build/single/checker-testlib.cpp}" "$scratch/cases" "$scratch"
