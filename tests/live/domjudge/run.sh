#!/bin/sh
# tests/live/domjudge/run.sh DOMJUDGE_CHECKOUT [VALIDATOR_SOURCE]
# From the top of the clone, after the README's first command.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$1" && pwd)
validator=$(cd "$(dirname "${2:-build/single/checker-kattis.cpp}")" && pwd)/$(basename "${2:-build/single/checker-kattis.cpp}")
scratch=$(mktemp -d)
trap 'kill "$api" 2>/dev/null; rm -rf "$scratch"' EXIT
"$here/../cases.sh" "$scratch/cases"
mkdir -p "$scratch/api"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
DJ_STUB_DIR=$scratch/api php -S "127.0.0.1:$port" "$here/api.php" >"$scratch/api.log" 2>&1 &
api=$!
sleep 1
PATH=$here/stubs:$PATH php "$here/driver.php" "$checkout" "$validator" "$scratch/cases" "$scratch" "http://127.0.0.1:$port/api/v4"
