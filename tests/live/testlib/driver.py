#!/usr/bin/env python3
"""Holds checker-testlib to what testlib.h itself writes.

    driver.py TESTLIB_CHECKOUT CHECKER_SOURCE CASES SCRATCH

For each case and each of testlib's three ways of being called (INPUT OUTPUT
ANSWER; with a RESULT_FILE; with RESULT_FILE -appes), runs checker-testlib,
then probe.cpp built with the checkout's testlib.h on the same arguments,
told the class and message checker-testlib gave, and compares the exit
status, standard error and result file byte for byte. For a missing output
or answer, testlib's own file opening answers first: there the class is
compared, and both messages are shown.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

checkout, checker, cases, scratch = sys.argv[1:5]
here = Path(__file__).resolve().parent
scratch = Path(scratch)


def build(source, binary, *flags):
    cmd = ["g++", "-std=c++17", "-O2", *flags, "-o", str(binary), str(source)]
    subprocess.run(cmd, check=True)
    return binary


ours = build(checker, scratch / "checker-testlib")
probe = build(here / "probe.cpp", scratch / "probe", "-I", checkout)

PREFIX = {0: "ok ", 1: "wrong answer ", 2: "wrong output format ", 3: "FAIL "}


def run(binary, args, cwd, env=None):
    for f in ("result.txt",):
        if (cwd / f).exists():
            (cwd / f).unlink()
    p = subprocess.run([str(binary), *args], cwd=cwd, capture_output=True,
                       env={**os.environ, **(env or {})})
    result = (cwd / "result.txt").read_bytes() if (cwd / "result.txt").exists() else None
    return p.returncode, p.stderr, result


def message_of(status, stderr):
    text = stderr.decode("utf-8", "replace")
    first = text.split("\n", 1)[0]
    return first[len(PREFIX[status]):] if first.startswith(PREFIX.get(status, "\0")) else first


differ = 0
print(f"{'case':20} {'call':8} exit  checker-testlib's standard error / result  testlib's own")
for case in sorted(os.listdir(cases)):
    cwd = scratch / "run" / case
    shutil.rmtree(cwd, ignore_errors=True)
    cwd.mkdir(parents=True)
    for name in ("in", "out", "ans"):
        if (Path(cases) / case / name).exists():
            shutil.copy(Path(cases) / case / name, cwd / name)
    base = ["in", "out", "ans"]
    plain_status, plain_err, _ = run(ours, base, cwd)
    message = message_of(plain_status, plain_err)
    for call, args in (("plain", base), ("result", base + ["result.txt"]),
                       ("appes", base + ["result.txt", "-appes"])):
        got = run(ours, args, cwd)
        want = run(probe, args, cwd, {"PROBE_CLASS": str(plain_status), "PROBE_MESSAGE": message})
        shown = got[2].decode() if got[2] is not None else got[1].decode().rstrip("\n")
        if got == want:
            verdict = "same bytes"
        elif got[0] == want[0]:
            theirs = want[2].decode() if want[2] is not None else want[1].decode()
            verdict = "same class; testlib: " + theirs.rstrip("\n").replace("\n", " | ")
        else:
            verdict = f"DIFFERS: testlib exit {want[0]}, {want[1]!r}, {want[2]!r}"
            differ += 1
        print(f"{case:20} {call:8} {got[0]:<5} {shown.replace(chr(10), ' | ')}  [{verdict}]")
sys.exit(1 if differ else 0)
