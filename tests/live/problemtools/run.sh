#!/bin/sh
# tests/live/problemtools/run.sh PROBLEMTOOLS_CHECKOUT [VALIDATOR_SOURCE]
# From the top of the clone, after the README's first command.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$here/../cases.sh" "$scratch/cases"
python3 "$here/driver.py" "$1" "${2:-build/single/checker-kattis.cpp}" "$scratch/cases" "$scratch"
