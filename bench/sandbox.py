#!/usr/bin/env python3
"""run-solutions' cost per run: a solution run through the sandbox
(sandbox.run: bubblewrap, the launcher, the grading by the checker) against
a bare spawn of the same program, the medians of many runs in alternation;
and the peak memory the sandbox reports for a program that touches 1 MiB.

    bench/sandbox.py --build BUILD_DIR [--quick] [--runs N] [--parallel J...]

Each kind of run is checked first (the solution accepted, its output
right); a wrong result stops the bench. Then the same runs shared among J
threads (4 and 8 by default), each with its own slot, for the wall time a
run takes in parallel (no goal: the machine decides). Goals: the sandbox's own cost
≤ 10 ms a run (the full run's median less the bare spawn's), and the
1 MiB program's peak under 3 MiB. --quick runs a few of each to check the
bench and judges nothing.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COST_GOAL_MS, MEMORY_GOAL_KIB = 10.0, 3 << 10
CORRECT = "10 Corect!!!"


def fail(message):
    print(f"bench: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--quick", action="store_true")
    p.add_argument("--runs", type=int, default=500)
    p.add_argument("--parallel", type=int, nargs="*", default=[4, 8], metavar="J")
    args = p.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    from quillbridge_tests import pairing, sandbox, selfcheck, sources
    runs = 5 if args.quick else args.runs

    work = tempfile.mkdtemp(prefix="bench-sandbox-")
    try:
        os.chmod(work, 0o711)  # the slot's user, when root runs the bench, reaches the program
        program = os.path.join(work, "solution")
        r = subprocess.run(["cc", "-O2", "-static", "-o", program, os.path.join(HERE, "solution.c")])
        if r.returncode:
            fail("cannot compile bench/solution.c")
        test_dir = os.path.join(work, "test")
        os.mkdir(test_dir)
        for name, data in (("quillbridge.in", b"1 1\n"), ("quillbridge.ok", b"a\n")):
            with open(os.path.join(test_dir, name), "wb") as f:
                f.write(data)
        test = pairing.Test("test", sources.FileSource(os.path.join(test_dir, "quillbridge.in")),
                            sources.FileSource(os.path.join(test_dir, "quillbridge.ok")))
        launcher, checker = os.path.join(build, "sandbox-launcher"), os.path.join(build, "checker")
        modes = ["bwrap", "none"]
        try:
            sandbox.check("bwrap", launcher)
        except sandbox.SandboxError as e:
            print(f"skipped: the bwrap rows: {e}")
            modes.remove("bwrap")
        sandbox.check("none", launcher)

        def through(mode, kib=0, slot=0):
            o = sandbox.run([program, str(kib)], test, "file", sandbox.Limits(), mode, slot, binds=[program],
                            checker=checker, launcher=launcher)
            if o.checker != CORRECT or o.status != 0:
                fail(f"the solution through --sandbox {mode}: {o!r}, not accepted")
            return o

        bare_dir = os.path.join(work, "bare")
        os.mkdir(bare_dir)
        os.chdir(bare_dir)

        def bare():
            pid = os.posix_spawn(program, [program, "0"], {})
            _, status = os.waitpid(pid, 0)
            with open("quillbridge.out", "rb") as f:
                if status != 0 or f.read() != b"a\n":
                    fail("the bare run of the solution failed")

        grading = os.path.join(work, "grading")
        os.mkdir(grading)
        for name in ("quillbridge.in", "quillbridge.ok"):
            shutil.copy(os.path.join(test_dir, name), grading)
        shutil.copy(os.path.join(test_dir, "quillbridge.ok"), os.path.join(grading, "quillbridge.out"))

        def grade():
            if selfcheck.verdict_in(checker, grading, "test") != CORRECT:
                fail("the checker alone did not accept the test")

        def bwrap_alone():
            pid = os.posix_spawn(bwrap[0], bwrap, {})
            if os.waitpid(pid, 0)[1] != 0:
                fail("bubblewrap alone failed")

        kinds = [("bare spawn", bare), ("checker alone", grade)]
        if "bwrap" in modes:
            bwrap = sandbox.bwrap_argv(shutil.which("bwrap"), 1 << 20) + sandbox.SEALED + ["--", "/bin/true"]
            kinds.append(("bubblewrap alone, /bin/true", bwrap_alone))
        kinds += [(f"--sandbox {mode}", lambda mode=mode: through(mode)) for mode in modes]
        for _, run in kinds:  # checked, and warmed up
            run()
        times = {label: [] for label, _ in kinds}
        for i in range(runs):
            k = i % len(kinds)
            for label, run in kinds[k:] + kinds[:k]:
                start = time.perf_counter()
                run()
                times[label].append(time.perf_counter() - start)
        med = {label: statistics.median(t) * 1e3 for label, t in times.items()}

        print(f"sandbox: {runs} runs of each, in alternation; medians (ms)")
        print("| run | median | less the bare spawn | goal |")
        print("|---|---|---|---|")
        missed = []
        for label, _ in kinds:
            extra = med[label] - med["bare spawn"]
            goal = "—"
            if label.startswith("--sandbox"):
                met = extra <= COST_GOAL_MS
                goal = (f"not judged (quick; ≤ {COST_GOAL_MS:g} ms)" if args.quick
                        else f"≤ {COST_GOAL_MS:g} ms" + ("" if met else " **missed**"))
                if not met and not args.quick:
                    missed.append(label)
            shown = "—" if label == "bare spawn" else f"{extra:.2f}"
            print(f"| {label} | {med[label]:.2f} | {shown} | {goal} |")
        print()
        print(f"in parallel: {runs} runs through each mode, shared among J threads, each with its own slot "
              "(the runner's -j); no goal, the machine's cores and load decide")
        print("| run | J | wall per run | the median ÷ J |")
        print("|---|---|---|---|")
        for mode in modes:
            for j in args.parallel:
                def share(slot, mode=mode, j=j):
                    for _ in range(slot, runs, j):
                        through(mode, slot=slot)
                threads = [threading.Thread(target=share, args=(slot,)) for slot in range(j)]
                start = time.perf_counter()
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()
                each = (time.perf_counter() - start) / runs * 1e3
                print(f"| --sandbox {mode} | {j} | {each:.2f} ms | {med['--sandbox ' + mode] / j:.2f} ms |")
        print()
        print("| run | peak memory of a program touching 1 MiB (static) | goal |")
        print("|---|---|---|")
        for mode in modes:
            peak = max(through(mode, 1024).memory for _ in range(3))
            met = peak < MEMORY_GOAL_KIB
            goal = (f"not judged (quick; < {MEMORY_GOAL_KIB} KiB)" if args.quick
                    else f"< {MEMORY_GOAL_KIB} KiB" + ("" if met else " **missed**"))
            if not met and not args.quick:
                missed.append(f"memory, --sandbox {mode}")
            print(f"| --sandbox {mode} | {peak} KiB | {goal} |")
        print()
        if args.quick:
            print("quick mode: a few runs of each, to check the bench and its results; no figure is judged")
        elif missed:
            print("goals not met: " + ", ".join(missed))
        else:
            print("every sandbox goal met")
    finally:
        os.chdir("/")
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
