#!/bin/sh
# Writes run_common_part.c: run_common.c's includes and, as they are, the
# functions of its checker invocation, cut out of an ejudge checkout.
#   extract.sh EJUDGE_SRC OUT_DIR
set -e
src=$1 out=$2
mkdir -p "$out/ejudge"
# ejudge's configure writes config.h; the headers used here need one macro.
echo '#define R_HAS_LONGLONG 1' > "$out/ejudge/config.h"
{
  echo '#define _GNU_SOURCE 1'
  sed -n '1,80p' "$src/lib/run_common.c" | grep '^#include'
  for f in get_process_stats_str append_msg_to_log parse_checker_score \
           setup_environment setup_ejudge_environment invoke_checker; do
    awk -v name="$f" '
      { prev = cur; cur = $0 }
      !on && $0 ~ "^" name "\\(" { on = 1; print prev }
      on { print }
      on && /^}/ { exit }' "$src/lib/run_common.c"
  done
} > "$out/run_common_part.c"
