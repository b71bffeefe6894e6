#!/usr/bin/env bash
# Times the checker against its floors on generated workloads.
#
#   bench/run.sh [--quick] [--checker PATH] [--cpu N]
#
# PATH is the checker of a build tree (default: build/checker), which has
# the bench's checker-paths beside it.
#
# Two floors anchor the figures. The read floor (read_floor.c) reads the
# output and the reference through 128 KiB buffers until both end: the
# kernel's copy out of the page cache, which no checker that reads with
# read(2) goes below. The start-up floor (anchor.c) opens the three files,
# reads 4 KiB of each and writes a verdict: the floor of a small test.
# Large rows are also compared with `cmp -s` on a pair of the same size.
#
# The checker is timed as built, and again as a second build that picks no
# AVX-512 path (CHECKER_ISA_CAP=avx2), so that a processor with AVX-512
# also measures the paths of one without it. Each build's vector paths are
# printed first. Every workload's verdict is checked first, for both
# builds; a wrong verdict stops the bench. Then hyperfine times all the
# commands of a row in rounds that rotate which runs first, and the medians
# of all runs are compared. Peak resident memory comes from /usr/bin/time.
#
# Last, bench/sandbox.py measures run-solutions' sandbox with the same
# build tree: its cost per run over a bare spawn, and the peak memory it
# reports (see its own header).
#
# --quick makes small workloads and runs everything once: it checks that
# the bench works and that the verdicts are right; no figure is judged.
# --cpu N pins every timed run to processor N.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
checker=$root/build/checker
quick=0
pin=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --checker) checker=$(realpath "$2"); shift ;;
    --cpu) pin=(taskset -c "$2"); shift ;;
    *) echo "usage: bench/run.sh [--quick] [--checker PATH] [--cpu N]" >&2; exit 2 ;;
  esac
  shift
done
[ -x "$checker" ] || { echo "no checker at $checker: build it first" >&2; exit 2; }
paths=$(dirname "$checker")/checker-paths
# The bench's own program, built beside the checker and never installed: an
# installed checker cannot be measured, a build tree's can.
[ -x "$paths" ] || {
  echo "no checker-paths beside $checker: the bench needs a build tree's checker (an installed one has none)" >&2
  exit 2
}
for tool in hyperfine cc cmp cmake python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench needs $tool" >&2; exit 2; }
done
[ ${#pin[@]} -eq 0 ] || command -v taskset >/dev/null || { echo "--cpu needs taskset" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/anchor" "$here/anchor.c"
cc -O2 -static -o "$work/read_floor" "$here/read_floor.c"
cc -O2 -o "$work/gen" "$here/gen.c"

# The second build, without AVX-512, from the same sources.
echo "bench: building the checker without AVX-512 paths"
cmake -S "$root" -B "$work/build-no-avx512" -DCHECKER_ISA_CAP=avx2 -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/build-no-avx512" -j4 --target checker checker-paths >/dev/null
echo "paths, as built:        $("$paths")"
echo "paths, without AVX-512: $("$work/build-no-avx512/checker-paths")"
# Both checkers, and the floors, run from fresh copies in one directory: a
# binary's peak memory and start-up depend on how its file sits in the page
# cache (a linker's output measured up to 120 KiB more than a copy of it).
cp "$checker" "$work/checker"
cp "$work/build-no-avx512/checker" "$work/checker-no-avx512"
checker=$work/checker capped=$work/checker-no-avx512

if [ $quick = 1 ]; then
  short=10000 long=1000 big=$((1 << 20))
else
  short=10000000 long=1000000 big=1000000000
fi

# name|verdict it must get|anchor kind (startup or read)|cmp -s pair (dir, or -)|goal
rows=()
mk() { mkdir -p "$work/$1"; printf '%s' "$2" >"$work/$1/quillbridge.in"; }

mk tiny '3 3
'
printf 'quill\nink\nbridge\n' >"$work/tiny/quillbridge.ok"
cp "$work/tiny/quillbridge.ok" "$work/tiny/quillbridge.out"
rows+=("tiny|10 Corect!!!|startup|-|1.0")

mk lf "1 $short
"
"$work/gen" "$short" 6 14 0 1 >"$work/lf/quillbridge.ok"
cp "$work/lf/quillbridge.ok" "$work/lf/quillbridge.out"
rows+=("lf|10 Corect!!!|read|lf|1.25")

mk long98 "1 $long
"
"$work/gen" "$long" 98 98 0 2 >"$work/long98/quillbridge.ok"
cp "$work/long98/quillbridge.ok" "$work/long98/quillbridge.out"
rows+=("long98|10 Corect!!!|read|long98|1.2")

mk crlf "1 $short
"
"$work/gen" "$short" 6 14 1 1 >"$work/crlf/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/crlf/quillbridge.ok"
rows+=("crlf|10 Corect!!!|read|lf|1.5")

mk crlf_ref "1 $short
"
ln "$work/lf/quillbridge.ok" "$work/crlf_ref/quillbridge.out"
ln "$work/crlf/quillbridge.out" "$work/crlf_ref/quillbridge.ok"
rows+=("crlf_ref|10 Corect!!!|read|lf|1.5")

mk ended "1 $short
"
: >"$work/ended/quillbridge.ok"
"$work/gen" "$short" 0 0 0 3 >"$work/ended/quillbridge.out"
rows+=("ended|10 Corect!!!|read|-|1.5")

mk first_differs "1 $short
"
cp "$work/lf/quillbridge.ok" "$work/first_differs/quillbridge.out"
printf '#' | dd of="$work/first_differs/quillbridge.out" conv=notrunc status=none
ln "$work/lf/quillbridge.ok" "$work/first_differs/quillbridge.ok"
rows+=("first_differs|0 Gresit!|startup|-|1.1")

mk one_line "1 $short
"
truncate -s "$big" "$work/one_line/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/one_line/quillbridge.ok"
rows+=("one_line|0 Fisier de iesire vid!|startup|-|1.1")

mk count3 '1 3
'
ln "$work/lf/quillbridge.out" "$work/count3/quillbridge.out"
ln "$work/lf/quillbridge.ok" "$work/count3/quillbridge.ok"
rows+=("count3|10 Corect!!!|startup|-|1.1")

# Verdicts first: a fast wrong answer is worth nothing.
for row in "${rows[@]}"; do
  IFS='|' read -r name want _ _ _ <<<"$row"
  for exe in "$checker" "$capped"; do
    got=$(cd "$work/$name" && "$exe")
    if [ "$got" != "$want" ]; then
      echo "bench: $name: $exe said '$got', not '$want'" >&2
      exit 1
    fi
  done
done
echo "verdicts: all ${#rows[@]} workloads right, both builds"

printf '%s\n' "${rows[@]}" >"$work/rows"
python3 - "$work" "$checker" "$capped" "$quick" "${pin[@]}" <<'PY'
import json, os, statistics, subprocess, sys
work, checker, capped, quick, pin = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1", sys.argv[5:]

def hyperfine(cwd, commands, runs, warmup, out):
    subprocess.run(pin + ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup), "--runs", str(runs),
                          "--export-json", out] + commands,
                   cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return {r["command"]: r["times"] for r in json.load(open(out))["results"]}

def peak_kib(cwd, exe):
    peak = 0
    for _ in range(3):
        r = subprocess.run(["/usr/bin/time", "-f", "%M", exe], cwd=cwd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, text=True, check=True)
        peak = max(peak, int(r.stderr.strip().splitlines()[-1]))
    return peak

builds = [("as built", checker), ("no AVX-512", capped)]
print()
print("| workload | build | floor | floor median | cmp -s median | checker median | ÷ floor | ÷ cmp -s | goal (÷ floor) | peak RSS |")
print("|---|---|---|---|---|---|---|---|---|---|")
missed = []
for line in open(f"{work}/rows"):
    name, _, anchor_kind, cmp_dir, goal = line.rstrip("\n").split("|")
    cwd = f"{work}/{name}"
    floor = f"{work}/read_floor" if anchor_kind == "read" else f"{work}/anchor"
    cmp = None
    if cmp_dir != "-":
        cmp = f"cmp -s {work}/{cmp_dir}/quillbridge.out {work}/{cmp_dir}/quillbridge.ok"
    commands = [floor] + ([cmp] if cmp else []) + [checker, capped]
    small = anchor_kind == "startup"
    if quick:
        rounds, runs, warmup = 1, 1, 0
    elif small:
        rounds, runs, warmup = 10, 150, 20
    else:
        rounds, runs, warmup = 10, 5, 2
    times = {c: [] for c in commands}
    for r in range(rounds):
        k = r % len(commands)
        for c, t in hyperfine(cwd, commands[k:] + commands[:k], runs, warmup, f"{work}/{name}.{r}.json").items():
            times[c] += t
    med = {c: statistics.median(t) for c, t in times.items()}
    for label, exe in builds:
        peak = peak_kib(cwd, exe)
        ratio = med[exe] / med[floor]
        vs_cmp = f"{med[exe] / med[cmp]:.2f}" if cmp else "—"
        cmp_ms = f"{med[cmp] * 1e3:.2f} ms" + (" (LF pair)" if cmp_dir != name else "") if cmp else "—"
        met = ratio <= float(goal) and peak <= 1024
        if quick:
            judged = f"not judged (quick; ≤ {goal})"
        else:
            judged = f"≤ {goal}" + ("" if met else " **missed**")
            if not met:
                missed.append(f"{name} ({label})")
        print(f"| {name} | {label} | {'read' if not small else 'start-up'} | {med[floor] * 1e3:.3f} ms | {cmp_ms} "
              f"| {med[exe] * 1e3:.3f} ms | {ratio:.2f} | {vs_cmp} | {judged} | {peak} KiB |")
print()
if quick:
    print("quick mode: small workloads, one run each, to check the bench and its verdicts; no figure is judged")
elif missed:
    print("goals not met: " + ", ".join(missed))
else:
    print("every goal met (time ratio, and peak RSS ≤ 1024 KiB)")
PY

# run-solutions' sandbox: its cost per run and the peak memory it reports,
# with this build tree's launcher and tools.
python3 "$here/sandbox.py" --build "$(dirname "$paths")" $([ $quick = 1 ] && echo --quick)
