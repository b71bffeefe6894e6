#!/bin/sh
# wine-server.sh start|stop, with WINEPREFIX, WINESERVER and WINEBOOT set.
#   start: one persistent server for the suite, then the prefix (made on
#          its first run, updated after a Wine upgrade);
#   stop:  ends that server.
# The server gets none of the caller's descriptors: CTest waits for its
# output pipe to close.
set -eu
case "${1:-}" in
start)
  mkdir -p "$WINEPREFIX"
  # Persistent; if the suite is cut short, it still ends 60 s after its
  # last program.
  "$WINESERVER" -p60 </dev/null >/dev/null 2>&1 || true
  log="$WINEPREFIX.boot.log"
  if ! "$WINEBOOT" --init </dev/null >"$log" 2>&1; then
    cat "$log"
    echo "wineboot --init failed in $WINEPREFIX" >&2
    exit 1
  fi
  ;;
stop)
  "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: wine-server.sh start|stop" >&2
  exit 2
  ;;
esac
