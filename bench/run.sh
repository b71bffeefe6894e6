#!/usr/bin/env bash
# Times the checker against its anchors on generated workloads.
#
#   bench/run.sh [--quick] [--checker PATH]
#
# Each workload's verdict is checked first; a wrong verdict stops the bench.
# Then hyperfine times the checker and the workload's anchor side by side,
# in rounds that alternate which of the two runs first, and the medians of
# all runs are compared. Peak resident memory comes from /usr/bin/time.
# --quick makes small workloads and runs everything once: it checks that the
# bench works and that the verdicts are right, and judges no goal.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
checker=$(dirname "$here")/build/checker
quick=0
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --checker) checker=$(realpath "$2"); shift ;;
    *) echo "usage: bench/run.sh [--quick] [--checker PATH]" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$checker" ] || { echo "no checker at $checker: build it first" >&2; exit 2; }
for tool in hyperfine cc cmp python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/anchor" "$here/anchor.c"
cc -O2 -o "$work/gen" "$here/gen.c"

# Millisecond workloads: many short rounds, since the machine's speed drifts
# between rounds by more than the differences measured.
if [ $quick = 1 ]; then
  short=10000 long=1000 big=$((1 << 20)) tiny_runs=1 tiny_rounds=1 big_runs=1 big_rounds=1 warmup=0
else
  short=10000000 long=1000000 big=1000000000 tiny_runs=150 tiny_rounds=10 big_runs=10 big_rounds=4 warmup=20
fi

# workload name, verdict it must get, anchor command, goal (ratio)
rows=()
mk() { mkdir -p "$work/$1"; printf '%s' "$2" >"$work/$1/quillbridge.in"; }

mk tiny '3 3
'
printf 'quill\nink\nbridge\n' >"$work/tiny/quillbridge.ok"
cp "$work/tiny/quillbridge.ok" "$work/tiny/quillbridge.out"
rows+=("tiny|10 Corect!!!|$work/anchor|1.05")

mk lf "1 $short
"
"$work/gen" "$short" 6 14 0 1 >"$work/lf/quillbridge.ok"
cp "$work/lf/quillbridge.ok" "$work/lf/quillbridge.out"
cmp_lf="cmp -s $work/lf/quillbridge.out $work/lf/quillbridge.ok"
rows+=("lf|10 Corect!!!|$cmp_lf|0.7")

mk long98 "1 $long
"
"$work/gen" "$long" 98 98 0 2 >"$work/long98/quillbridge.ok"
cp "$work/long98/quillbridge.ok" "$work/long98/quillbridge.out"
rows+=("long98|10 Corect!!!|cmp -s $work/long98/quillbridge.out $work/long98/quillbridge.ok|0.6")

mk crlf "1 $short
"
"$work/gen" "$short" 6 14 1 1 >"$work/crlf/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/crlf/quillbridge.ok"
rows+=("crlf|10 Corect!!!|$cmp_lf|1.0")

mk first_differs "1 $short
"
cp "$work/lf/quillbridge.ok" "$work/first_differs/quillbridge.out"
printf '#' | dd of="$work/first_differs/quillbridge.out" conv=notrunc status=none
ln "$work/lf/quillbridge.ok" "$work/first_differs/quillbridge.ok"
rows+=("first_differs|0 Gresit!|$work/anchor|1.1")

mk one_line "1 $short
"
truncate -s "$big" "$work/one_line/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/one_line/quillbridge.ok"
rows+=("one_line|0 Fisier de iesire vid!|$work/anchor|1.1")

mk count3 '1 3
'
ln "$work/lf/quillbridge.out" "$work/count3/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/count3/quillbridge.ok"
rows+=("count3|10 Corect!!!|$work/anchor|1.1")

# Verdicts first: a fast wrong answer is worth nothing.
for row in "${rows[@]}"; do
  IFS='|' read -r name want _ _ <<<"$row"
  got=$(cd "$work/$name" && "$checker")
  if [ "$got" != "$want" ]; then
    echo "bench: $name: the checker said '$got', not '$want'" >&2
    exit 1
  fi
done
echo "verdicts: all ${#rows[@]} workloads right"

for row in "${rows[@]}"; do
  IFS='|' read -r name _ anchor goal <<<"$row"
  runs=$big_runs rounds=$big_rounds
  [ "$anchor" = "$work/anchor" ] && runs=$tiny_runs rounds=$tiny_rounds
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then first=$checker second=$anchor; else first=$anchor second=$checker; fi
    (cd "$work/$name" && hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
      --export-json "$work/$name.$r.json" "$first" "$second" >/dev/null 2>&1)
  done
  peak=0
  for ((r = 0; r < 3; r++)); do
    kb=$(cd "$work/$name" && /usr/bin/time -f %M "$checker" 2>&1 >/dev/null)
    ((kb > peak)) && peak=$kb
  done
  echo "$name|$anchor|$goal|$peak" >>"$work/summary"
done

python3 - "$work" "$checker" "$quick" <<'PY'
import json, statistics, sys, glob
work, checker, quick = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
print()
print("| workload | anchor | anchor median | checker median | ratio | goal | peak RSS |")
print("|---|---|---|---|---|---|---|")
missed = []
for line in open(f"{work}/summary"):
    name, anchor, goal, peak = line.rstrip("\n").split("|")
    times = {"checker": [], "anchor": []}
    for path in glob.glob(f"{work}/{name}.*.json"):
        for res in json.load(open(path))["results"]:
            times["checker" if res["command"] == checker else "anchor"] += res["times"]
    c, a = statistics.median(times["checker"]), statistics.median(times["anchor"])
    ratio = c / a
    label = "static C floor" if anchor.endswith("/anchor") else "cmp -s" + (" (LF pair)" if name == "crlf" else "")
    ok = ratio <= float(goal) and int(peak) <= 1024
    if not ok:
        missed.append(name)
    print(f"| {name} | {label} | {a*1e3:.3f} ms | {c*1e3:.3f} ms | {ratio:.2f} | ≤ {goal} | {int(peak)} KiB |")
print()
if quick:
    print("quick mode: small workloads, one run each; no goal is judged")
elif missed:
    print("goals not met: " + ", ".join(missed))
else:
    print("every goal met (time ratio and peak RSS ≤ 1024 KiB)")
PY
