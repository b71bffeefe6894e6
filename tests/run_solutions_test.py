#!/usr/bin/env python3
"""run-solutions through the build's program: tables of rows, each in a
fresh temporary directory holding a copy of the fixture (a legacy set, a
faulty test, solutions) and of the example Kattis package; exact standard
output (CPU times and peak memory, which no two runs share, stand as #, and
the slowest and largest tests as x),
exit status and standard error.

    run_solutions_test.py --bin BUILD_DIR --fixtures DIR --examples DIR --version VERSION

QUILLBRIDGE_SCREENSHOT=DIR also opens the --html page in headless Chromium
and leaves its screenshot in DIR.
"""

import argparse
import html.parser
import io
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

from export_test import lay_out

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test

ARGS = None
# The C locale: the compilers' messages in ASCII, the same everywhere.
ENV = {"LC_ALL": "C", "LANG": "C", "NO_COLOR": ""}
ZERO_COUNT = ("run-solutions: warning: kattis/quillbridge/data/secret/2.in: its count is 0, so it accepts any "
              "output, an empty one too (and in a CMS task that reads standard output, a program that writes "
              "nothing)\n")
NONE_WARNING = ("run-solutions: warning: --sandbox none: isolation is off; each solution runs "
                + ("as a user of its own, can read and write what any user can" if os.geteuid() == 0 else
                   "as you, can read and write what you can")
                + " and reach the network; only the limits hold\n")


def run(args, cwd):
    r = subprocess.run([os.path.join(ARGS.bin, "run-solutions")] + args, cwd=cwd, capture_output=True,
                       timeout=300, env=dict(os.environ, **ENV))
    return r.stdout.decode("utf-8", "surrogateescape"), r.returncode, r.stderr.decode("utf-8", "surrogateescape")


def measured(text):
    """The table with its measures as #, and the columns' padding (which
    follows the measures' widths) as " | "."""
    text = re.sub(r"\b[0-9]+\.[0-9]{2}s\b", "#s", text)
    text = re.sub(r"\b[0-9]+\.[0-9]MiB\b", "#MiB", text)
    # Which test was slowest, or largest, is the machine's to say.
    text = re.sub(r"\b(slowest #s|largest #MiB) on [^;\n]+", r"\1 on x", text)
    return "\n".join(re.sub(r" {2,}", " | ", line) for line in text.split("\n"))


class Rows(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="run-solutions-test-")
        self.d = self.tmp.name
        for name in os.listdir(ARGS.fixtures):
            shutil.copytree(os.path.join(ARGS.fixtures, name), os.path.join(self.d, name))
        shutil.copytree(os.path.join(ARGS.examples, "kattis"), os.path.join(self.d, "kattis"))

    def tearDown(self):
        self.tmp.cleanup()

    def check_row(self, args, stdout, status, stderr, files=None):
        if files:
            lay_out(self.d, files)
        out, code, err = run(args, self.d)
        # The folder itself, where a message names a path absolutely, as DIR.
        out, err = (text.replace(os.path.realpath(self.d), "DIR") for text in (out, err))
        self.assertEqual((measured(out), code, err), (measured(stdout), status, stderr),
                         f"\nargs: {args!r}\nstdout: {out!r}\nstderr: {err!r}")


def rte():
    """What a crash is here: RTE where the sandbox limits memory by cgroup,
    RTE/MLE under the address-space limit alone. Asked of the program, on
    a crash that is no memory's fault."""
    with tempfile.TemporaryDirectory() as d:
        shutil.copytree(ARGS.fixtures, os.path.join(d, "f"))
        out, code, err = run(["set/t1", "-s", "sol/crash.c=RTE", "--json", "-"], os.path.join(d, "f"))
        verdict = json.loads(out)["runs"][0]["verdict"]
    assert verdict in ("RTE", "RTE/MLE"), (out, err)
    return verdict


# Each row: name, the arguments, the exact stdout (measures as #, the
# slowest and largest tests as x: see measured()), the exit status, the exact stderr, files laid out first.
def rows(crash):
    rte_note = "" if crash == "RTE" else ", under an address-space limit: a refused allocation looks the same"
    return [
        ("every_verdict", ["set", "faulty", "-t", "0.3", "-s", "sol/ac.c", "-s", "sol/ac.cpp", "-s", "sol/ac.py",
                           "-s", "sol/wa.py=WA", "-s", "sol/crash.c=RTE", "-s", "sol/abort.cpp=RTE",
                           "-s", "sol/broken.c=CE", "-s", "sol/syntax.py=CE", "-s", "sol/spin.c=TLE"],
         "faulty test faulty/short: 0 Fisier de iesire vid!: the reference has 1 line, the count in "
         "quillbridge.in is 2\n"
         "solutions in sol/\n"
         "test          ac.c          ac.cpp        ac.py         wa.py         crash.c       abort.cpp     broken.c  syntax.py  spin.c\n"
         f"set/t1        AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  CE        CE         TLE 0.00s 1.0MiB\n"
         f"set/t2        AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  CE        CE         TLE 0.00s 1.0MiB\n"
         "faulty/short  JF  JF  JF  JF  JF  JF  JF  JF  JF\n"
         "sol/ac.c: got 2 AC, 1 JF; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/ac.cpp: got 2 AC, 1 JF; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/ac.py: got 2 AC, 1 JF; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/wa.py: got 2 WA, 1 JF; expected WA: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         f"sol/crash.c: got 2 {crash}, 1 JF; expected RTE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         f"sol/abort.cpp: got 2 {crash}, 1 JF; expected RTE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/broken.c: got 2 CE, 1 JF; expected CE: ok\n"
         "    sol/broken.c:1:2: error: #error broken on purpose\n"
         "        1 | #error broken on purpose\n"
         "          |  ^~~~~\n"
         "sol/syntax.py: got 2 CE, 1 JF; expected CE: ok\n"
         '      File "sol/syntax.py", line 1\n'
         '        print("unclosed"\n'
         "             ^\n"
         "    SyntaxError: '(' was never closed\n"
         "sol/spin.c: got 2 TLE, 1 JF; expected TLE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n",
         1, ""),
        # The expected-verdict rule: in the set or AC on every test, and one
        # of the set at least unless AC is in it; a miss names its test.
        ("expectations_met_and_missed", ["set", "-t", "0.3", "-s", "sol/ac.py=WA", "-s", "sol/wa.py",
                                         "-s", "sol/ac.c=TLE,AC", "-s", "sol/spin.c=WA,TLE", "-s", "sol/crash.c"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  ac.py  wa.py  ac.c  spin.c  crash.c\n"
         f"t1  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB  {crash} 0.00s 1.0MiB\n"
         f"t2  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB  {crash} 0.00s 1.0MiB\n"
         "sol/ac.py: got 2 AC; expected WA: UNEXPECTED (no test gave WA (every test AC)); slowest 0.00s on set/t1; "
         "largest 1.0MiB on set/t1\n"
         "sol/wa.py: got 2 WA; expected AC: UNEXPECTED (WA on set/t1: 0 Gresit!); slowest 0.00s on set/t1; "
         "largest 1.0MiB on set/t1\n"
         "sol/ac.c: got 2 AC; expected AC,TLE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/spin.c: got 2 TLE; expected WA,TLE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         f"sol/crash.c: got 2 {crash}; expected AC: UNEXPECTED ({crash} on set/t1: exit status 3{rte_note}); "
         "slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n",
         1, ""),
        # As root, the runs are the slots' users' even so.
        ("no_isolation", ["set", "--sandbox", "none", "-s", "sol/ac.c", "-s", "sol/crash.c=RTE",
                          "-s", "sol/wa.py=WA"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  ac.c  crash.c  wa.py\n"
         f"t1  AC 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         f"t2  AC 0.00s 1.0MiB  {crash} 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         "sol/ac.c: got 2 AC; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         f"sol/crash.c: got 2 {crash}; expected RTE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/wa.py: got 2 WA; expected WA: ok; slowest 0.00s on x; largest 1.0MiB on x\n",
         0, NONE_WARNING + "run-solutions: warning: 6 runs without isolation (--sandbox none)\n"),
        ("compile_flags_overridden", ["set", "--cc", "gcc -std=c89 -pedantic-errors -o {out} {src}",
                                      "-s", "sol/comment.c=CE", "-s", "sol/ac.cpp"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  comment.c  ac.cpp\n"
         "t1  CE  AC 0.00s 1.0MiB\n"
         "t2  CE  AC 0.00s 1.0MiB\n"
         "sol/comment.c: got 2 CE; expected CE: ok\n"
         "    sol/comment.c:1:1: error: C++ style comments are not allowed in ISO C90\n"
         "        1 | // A C99 comment, which -std=c89 -pedantic-errors refuses.\n"
         "          | ^\n"
         "    sol/comment.c:1:1: note: (this will be reported only once per input file)\n"
         "sol/ac.cpp: got 2 AC; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n",
         0, ""),
        ("a_compile_error_missed", ["set", "-s", "sol/broken.c"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  broken.c\n"
         "t1  CE\n"
         "t2  CE\n"
         "sol/broken.c: got 2 CE; expected AC: UNEXPECTED (it did not compile)\n"
         "    sol/broken.c:1:2: error: #error broken on purpose\n"
         "        1 | #error broken on purpose\n"
         "          |  ^~~~~\n",
         1, ""),
        # The example package's own submissions, which read standard input.
        ("the_kattis_example", ["kattis"],
         "tests in kattis/quillbridge/data/\n"
         "solutions in kattis/quillbridge/submissions/\n"
         "test  accepted/crlf.cpp  accepted/quillbridge.cpp  wrong_answer/long_line.cpp  wrong_answer/stops_early.cpp  "
         "wrong_answer/trailing_space.cpp\n"
         "sample/1.in  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         "secret/1.in  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         "secret/2.in  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB\n"
         "secret/3.in  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         + "".join(f"kattis/quillbridge/submissions/{s}: got {got}; expected {e}: ok; slowest 0.00s on x; "
                   "largest 1.0MiB on x\n" for s, got, e in [
                       ("accepted/crlf.cpp", "4 AC", "AC"), ("accepted/quillbridge.cpp", "4 AC", "AC"),
                       ("wrong_answer/long_line.cpp", "3 WA, 1 AC", "WA"),
                       ("wrong_answer/stops_early.cpp", "3 WA, 1 AC", "WA"),
                       ("wrong_answer/trailing_space.cpp", "3 WA, 1 AC", "WA")]),
         0, ZERO_COUNT),
        # A submission of the package reads standard input; a solution of
        # the setter's the task's files (its standard input empty), unless
        # --io says otherwise.
        ("a_package_and_other_solutions", ["kattis", "-s", "kattis/quillbridge/submissions/accepted/crlf.cpp",
                                           "-s", "sol/ac.py", "-s", "sol/stdin.py=RTE"],
         "tests in kattis/quillbridge/data/\n"
         "test  kattis/quillbridge/submissions/accepted/crlf.cpp  sol/ac.py  sol/stdin.py\n"
         + "".join(f"{t}  AC 0.00s 1.0MiB  AC 0.00s 1.0MiB  {crash} 0.00s 1.0MiB\n"
                   for t in ["sample/1.in", "secret/1.in", "secret/2.in", "secret/3.in"]) +
         "kattis/quillbridge/submissions/accepted/crlf.cpp: got 4 AC; expected AC: ok; slowest 0.00s on x; "
         "largest 1.0MiB on x\n"
         "sol/ac.py: got 4 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         f"sol/stdin.py: got 4 {crash}; expected RTE: ok; slowest 0.00s on x; largest 1.0MiB on x\n",
         0, ZERO_COUNT),
        # Standard input for all: the solution that reads quillbridge.in
        # finds none.
        ("io_stdio_for_all", ["set/t1", "--io", "stdio", "-s", "sol/stdin.py", "-s", "sol/ac.py=RTE"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  stdin.py  ac.py\n"
         f"t1  AC 0.00s 1.0MiB  {crash} 0.00s 1.0MiB\n"
         "sol/stdin.py: got 1 AC; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         f"sol/ac.py: got 1 {crash}; expected RTE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n",
         0, ""),
        # -t auto: twice the slowest AC run, up to 0.1 s; the solution
        # expected TLE needs half a second, well past 1.5 times it.
        ("time_limit_auto", ["set", "-t", "auto", "-s", "sol/ac.c", "-s", "sol/half.c=TLE"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  ac.c  half.c\n"
         "t1  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "t2  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "sol/ac.c: got 2 AC; expected AC: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "sol/half.c: got 2 TLE; expected TLE: ok; slowest 0.00s on set/t1; largest 1.0MiB on set/t1\n"
         "time limit: 0.1 s (twice the slowest run of the solutions expected AC); export it with --time-limit 0.1\n",
         0, ""),
        # Half a second against 0.4: within 1.5 times it, so run again;
        # the fast one is not.
        ("confirm", ["set", "-t", "0.4", "--confirm", "-s", "sol/ac.c", "-s", "sol/half.c=TLE"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  ac.c  half.c\n"
         "t1  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "t2  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "sol/ac.c: got 2 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "sol/half.c: got 2 TLE; expected TLE: ok; slowest 0.00s on x; largest 1.0MiB on x\n",
         0, "run-solutions: --confirm: 2 runs within 1.5 times the limit run again, alone\n"),
        # A sleeper uses no CPU time: the wall clock's bound, twice the
        # limit and a second, judges it after the runs too.
        ("time_limit_auto_and_a_sleeper", ["set", "-t", "auto", "--max-time", "2", "-s", "sol/ac.c",
                                           "-s", "sol/nap.c=TLE"],
         "tests in set/\n"
         "solutions in sol/\n"
         "test  ac.c  nap.c\n"
         "t1  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "t2  AC 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "sol/ac.c: got 2 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "sol/nap.c: got 2 TLE; expected TLE: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "time limit: 0.1 s (twice the slowest run of the solutions expected AC); export it with --time-limit 0.1\n",
         0, ""),
        ("a_command", ["set/t2", "--cmd", "pyac=python3 sol/ac.py", "--cmd", "pywa=python3 sol/wa.py",
                       "-s", "pywa=WA"],
         "tests in set/\n"
         "test  pyac  pywa\n"
         "t2  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         "pyac: got 1 AC; expected AC: ok; slowest 0.00s on set/t2; largest 1.0MiB on set/t2\n"
         "pywa: got 1 WA; expected WA: ok; slowest 0.00s on set/t2; largest 1.0MiB on set/t2\n",
         0, ""),
        # A package's own limits and expectations: .timelimit, the
        # submissions' folders, @EXPECTED_RESULTS@ over its folder.
        ("a_package_s_limit_and_expectations", ["p"],
         "tests in p/data/secret/\n"
         "solutions in p/submissions/\n"
         "test  accepted/ok.py  accepted/wrong.py  time_limit_exceeded/half.c\n"
         "1.in  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "p/submissions/accepted/ok.py: got 1 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "p/submissions/accepted/wrong.py: got 1 WA; expected WA: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "p/submissions/time_limit_exceeded/half.c: got 1 TLE; expected TLE: ok; slowest 0.00s on x; "
         "largest 1.0MiB on x\n",
         0, "", "kattis_limits"),
        # @EXPECTED_RESULTS@'s verdicts in the order -s gives them.
        ("domjudge_expectations_in_order", ["d"],
         "tests in d/data/secret/\n"
         "solutions in d/submissions/accepted/\n"
         "test  ok.py\n"
         "1.in  AC 0.00s 1.0MiB\n"
         "d/submissions/accepted/ok.py: got 1 AC; expected TLE,MLE: UNEXPECTED (no test gave TLE or MLE (every test "
         "AC)); slowest 0.00s on x; largest 1.0MiB on x\n",
         1, "", "domjudge"),
        # A package's limit no grader takes, or no float holds, is refused
        # before anything runs.
        ("a_package_s_memory_limit_past_every_grader", ["h"], "", 2,
         "run-solutions: h/problem.yaml: its memory limit 1e+308 is outside 1 to 2.14748e+09 MiB: give one with -m\n",
         "kattis_huge_memory"),
        ("a_package_s_memory_limit_past_a_float", ["f"], "", 2,
         "run-solutions: f/problem.yaml: its limits.memory 1" + "0" * 400 + " is not a number\n",
         "kattis_memory_past_a_float"),
        # Polygon's solutions read standard input where its judging names
        # no input-file.
        ("polygon_tags", ["g"],
         "tests in g/tests/\n"
         "solutions in g/solutions/\n"
         "test  main.py  wa.py  tl.c\n"
         "01  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB  TLE 0.00s 1.0MiB\n"
         "g/solutions/main.py: got 1 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "g/solutions/wa.py: got 1 WA; expected WA: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "g/solutions/tl.c: got 1 TLE; expected AC,TLE: ok; slowest 0.00s on x; largest 1.0MiB on x\n",
         0, "", "polygon"),
        # A test in an archive, read through it (by threads, not by forked
        # processes that would share its file's offset).
        ("a_test_in_a_zip", ["set.zip", "-s", "sol/ac.c", "-s", "sol/wa.py=WA"],
         "solutions in sol/\n"
         "test  ac.c  wa.py\n"
         "set.zip:a  AC 0.00s 1.0MiB  WA 0.00s 1.0MiB\n"
         "sol/ac.c: got 1 AC; expected AC: ok; slowest 0.00s on x; largest 1.0MiB on x\n"
         "sol/wa.py: got 1 WA; expected WA: ok; slowest 0.00s on x; largest 1.0MiB on x\n",
         0, "", "zip"),
        # Errors of use: exit 2, one line.
        ("no_tests", [], "", 2, "usage: run-solutions [OPTION...] TESTS... [-s SOLUTION[=EXPECTED]]... "
         "[--cmd NAME=COMMAND]...\nrun-solutions: name at least one TESTS\n"),
        ("version", ["--version"], f"run-solutions quillbridge-checker {ARGS.version}\n", 0, ""),
        ("no_solution", ["set"], "", 2,
         "run-solutions: no solution: the TESTS carry none (a Kattis package's submissions/, a Polygon package's "
         "problem.xml); name one with -s SOLUTION\n"),
        ("a_word_that_is_no_verdict", ["set", "-s", "sol/ac.py=OK"], "", 2,
         "run-solutions: sol/ac.py=OK: OK is not a verdict one can expect (AC, WA, TLE, MLE, OLE, RTE, CE)\n"),
        ("no_such_solution", ["set", "-s", "sol/none.c"], "", 2,
         "run-solutions: sol/none.c: no such solution file (nor a --cmd NAME)\n"),
        ("a_language_it_does_not_build", ["set", "-s", "set/t1/quillbridge.in"], "", 2,
         "run-solutions: set/t1/quillbridge.in: not a .c, .cpp, .cc or .py source; run it with --cmd NAME=COMMAND\n"),
        # A folder the sandbox would bind in for a command, that holds the
        # tests or a reference, would show the solution the references.
        ("a_command_shown_the_tests", ["set/t2", "--cmd", "peek=python3 sol/ac.py ."], "", 2,
         "run-solutions: peek: the sandbox would show it DIR, which holds set/t2, references and all; give it a "
         "folder of its own\n"),
        ("a_command_shown_a_reference", ["set", "--cmd", "peek=python3 sol/ac.py set/t1"], "", 2,
         "run-solutions: peek: the sandbox would show it DIR/set/t1, which holds set/t1/quillbridge.ok, "
         "references and all; give it a folder of its own\n"),
        ("a_command_shown_a_folder_of_its_own", ["set/t2", "--cmd", "pyac=python3 sol/ac.py sol"],
         "tests in set/\n"
         "test  pyac\n"
         "t2  AC 0.00s 1.0MiB\n"
         "pyac: got 1 AC; expected AC: ok; slowest 0.00s on set/t2; largest 1.0MiB on set/t2\n",
         0, ""),
        # Where a report cannot be written, before the runs rather than after.
        ("a_json_report_with_no_folder", ["set", "-s", "sol/ac.c", "--json", "gone/runs.json"], "", 2,
         "run-solutions: gone/runs.json: cannot write it: no folder DIR/gone\n"),
        ("an_html_page_with_no_folder", ["set", "-s", "sol/ac.c", "--html", "gone/runs.html"], "", 2,
         "run-solutions: gone/runs.html: cannot write it: no folder DIR/gone\n"),
        ("auto_without_an_ac_solution", ["set", "-t", "auto", "-s", "sol/wa.py=WA"], "", 2,
         "run-solutions: -t auto: no solution is expected AC, so none says how fast the tests can be passed\n"),
    ]


HALF_C = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "run-solutions", "sol",
                           "half.c"), "rb").read()
STDIN_PY = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "run-solutions", "sol",
                             "stdin.py"), "rb").read()
def zipped(files):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        for name, content in files.items():
            z.writestr(name, content)
    return data.getvalue()


PACKAGES = {
    "zip": {"set.zip": zipped({"a/quillbridge.in": b"2 1\nink ford\n2 2\n", "a/quillbridge.ok": b"ford\n"})},
    "kattis_limits": {
        "p/problem.yaml": b"name: p\n", "p/.timelimit": b"0.2\n",
        "p/data/secret/1.in": b"2 1\nink ford\n2 2\n", "p/data/secret/1.ans": b"ford\n",
        "p/submissions/accepted/ok.py": STDIN_PY,
        "p/submissions/accepted/wrong.py": b"# @EXPECTED_RESULTS@: WRONG-ANSWER\nprint('ink')\n",
        "p/submissions/time_limit_exceeded/half.c": HALF_C,
    },
    "kattis_huge_memory": {
        "h/problem.yaml": b"name: h\nlimits:\n  memory: 1e308\n", "h/data/secret/1.in": b"2 1\nink ford\n2 2\n",
        "h/data/secret/1.ans": b"ford\n", "h/submissions/accepted/ok.py": STDIN_PY,
    },
    "kattis_memory_past_a_float": {
        "f/problem.yaml": b"name: f\nlimits:\n  memory: 1" + b"0" * 400 + b"\n",
        "f/data/secret/1.in": b"2 1\nink ford\n2 2\n", "f/data/secret/1.ans": b"ford\n",
        "f/submissions/accepted/ok.py": STDIN_PY,
    },
    "domjudge": {
        "d/problem.yaml": b"name: d\n", "d/data/secret/1.in": b"2 1\nink ford\n2 2\n", "d/data/secret/1.ans": b"ford\n",
        "d/submissions/accepted/ok.py": b"# @EXPECTED_RESULTS@: MEMORY-LIMIT, TIMELIMIT\n" + STDIN_PY,
    },
    "polygon": {
        "g/problem.xml": b'<?xml version="1.0" encoding="utf-8"?>\n<problem><judging><testset name="tests">'
        b"<time-limit>200</time-limit><memory-limit>268435456</memory-limit><test-count>1</test-count>"
        b'<input-path-pattern>tests/%02d</input-path-pattern><answer-path-pattern>tests/%02d.a'
        b'</answer-path-pattern><tests><test method="manual"/></tests></testset></judging><assets><solutions>'
        b'<solution tag="main"><source path="solutions/main.py" type="python.3"/></solution>'
        b'<solution tag="wrong-answer"><source path="solutions/wa.py" type="python.3"/></solution>'
        b'<solution tag="time-limit-exceeded-or-accepted"><source path="solutions/tl.c" type="c.gcc"/></solution>'
        b"</solutions></assets></problem>\n",
        "g/tests/01": b"2 1\nink ford\n2 2\n", "g/tests/01.a": b"ford\n",
        "g/solutions/main.py": STDIN_PY, "g/solutions/wa.py": b"print('ink')\n", "g/solutions/tl.c": HALF_C,
    },
}


class Table(Rows):
    def test_rows(self):
        crash = rte()
        for row in rows(crash):
            name, args, stdout, status, stderr = row[:5]
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.check_row(args, stdout, status, stderr, PACKAGES.get(row[5]) if len(row) > 5 else None)

    def test_tests_below_a_system_folder(self):
        """The sandbox shows every solution /usr: tests there, met in a
        mount namespace of this test's own, are refused."""
        unshare = shutil.which("unshare")
        if os.geteuid() != 0 or not unshare:
            print("skipped: tests below /usr: the tests do not run as root with unshare", file=sys.stderr)
            return
        r = subprocess.run([unshare, "-m", "sh", "-c", 'mount --make-rprivate / && mount -t tmpfs none /usr/local '
                            '&& cp -r set /usr/local/set && exec "$@"', "sh",
                            os.path.join(ARGS.bin, "run-solutions"), "/usr/local/set/t1", "-s", "sol/ac.py"],
                           cwd=self.d, capture_output=True, timeout=120, env=dict(os.environ, **ENV))
        self.assertEqual((r.stdout, r.returncode, r.stderr),
                         (b"", 2, b"run-solutions: /usr/local/set/t1: every solution's sandbox shows /usr, which holds "
                              b"it, references and all; copy the tests out of it\n"))

    def test_a_solution_given_twice(self):
        self.check_row(["set", "-s", "sol/wa.py", "-s", "sol/wa.py=WA"], "", 2,
                       "run-solutions: sol/wa.py: given twice\n")


class Json(Rows):
    def test_every_run_and_every_solution(self):
        out, code, err = run(["set", "faulty", "-s", "sol/ac.c", "-s", "sol/wa.py=WA,TLE", "-s", "sol/broken.c",
                              "--json", "report.json"], self.d)
        self.assertEqual((code, err), (1, ""), out)
        self.assertIn("sol/ac.c: got 2 AC, 1 JF; expected AC: ok", out)
        with open(os.path.join(self.d, "report.json"), encoding="utf-8") as f:
            report = json.load(f)
        runs = {(r["solution"], r["test"]): r for r in report["runs"]}
        tests = ["set/t1", "set/t2", "faulty/short"]
        self.assertEqual(sorted(runs), sorted((s, t) for s in ["sol/ac.c", "sol/wa.py", "sol/broken.c"]
                                              for t in tests))
        want = {"sol/ac.c": ["AC", "AC", "JF"], "sol/wa.py": ["WA", "WA", "JF"], "sol/broken.c": ["CE", "CE", "JF"]}
        self.assertEqual({s: [runs[s, t]["verdict"] for t in tests] for s in want}, want)
        self.assertEqual(runs["sol/wa.py", "set/t1"]["message"], "0 Gresit!")
        self.assertTrue(runs["sol/ac.c", "faulty/short"]["message"].startswith("the test is faulty: 0 Fisier de iesire vid!"))
        for key in [("sol/ac.c", "set/t1"), ("sol/wa.py", "set/t2")]:
            r = runs[key]
            self.assertIsInstance(r["memory"], int)
            self.assertGreater(r["memory"], 0)  # KiB: a Python is thousands
            self.assertIsInstance(r["cpu"], float)
            self.assertGreaterEqual(r["wall"], 0)
            self.assertIs(r["isolated"], True)
        self.assertGreater(runs["sol/wa.py", "set/t1"]["memory"], 1024)
        solutions = {s["solution"]: s for s in report["solutions"]}
        self.assertEqual([(s, solutions[s]["expected"], solutions[s]["met"]) for s in want],
                         [("sol/ac.c", ["AC"], True), ("sol/wa.py", ["WA", "TLE"], True),
                          ("sol/broken.c", ["AC"], False)])
        slowest = solutions["sol/wa.py"]["slowest"]
        self.assertEqual(slowest["cpu"], max(runs["sol/wa.py", t]["cpu"] for t in tests[:2]))
        self.assertEqual(runs["sol/wa.py", slowest["test"]]["cpu"], slowest["cpu"])
        self.assertEqual(report["faulty"][0]["test"], "faulty/short")
        self.assertEqual((report["time_limit"], report["memory_limit"]), (1.0, 256))

    def test_time_limit_auto_past_what_the_runs_measure(self):
        """A solution expected TLE stopped at --max-time short of 1.5 times
        the limit is not said to be within it: it was never measured."""
        out, code, err = run(["set/t1", "-t", "auto", "--max-time", "0.8", "-s", "sol/half.c", "-s", "sol/spin.c=TLE",
                              "--json", "-"], self.d)
        solutions = {s["solution"]: s for s in json.loads(out)["solutions"]}
        limit = json.loads(out)["time_limit"]
        self.assertEqual((code, solutions["sol/spin.c"]["met"], solutions["sol/spin.c"]["why"]),
                         (1, False, f"its runs were stopped at --max-time 0.8 s, short of 1.5 times the limit "
                                    f"{limit:g} s: raise --max-time past {1.5 * limit:g}"), err)

    def test_time_limit_auto_leaves_out_runs_stopped_at_max_time(self):
        """An expected-AC solution stopped at --max-time gives no limit: its
        time is the bound's, not its own."""
        out, code, err = run(["set/t1", "-t", "auto", "--max-time", "0.5", "-s", "sol/ac.c", "-s", "sol/spin.c",
                              "--json", "-"], self.d)
        report = json.loads(out)
        solutions = {s["solution"]: s["met"] for s in report["solutions"]}
        self.assertEqual((code, report["time_limit"], solutions), (1, 0.1, {"sol/ac.c": True, "sol/spin.c": False}),
                         err)

    def test_on_standard_output_alone(self):
        out, code, err = run(["set/t1", "-s", "sol/ac.py", "-m", "64", "-t", "2", "--json", "-"], self.d)
        self.assertEqual((code, err), (0, ""))
        report = json.loads(out)
        self.assertEqual([(r["solution"], r["test"], r["verdict"]) for r in report["runs"]],
                         [("sol/ac.py", "set/t1", "AC")])
        self.assertEqual((report["time_limit"], report["memory_limit"]), (2.0, 64))

    def test_on_standard_output_with_what_else_it_says_on_standard_error(self):
        out, code, err = run(["set", "faulty", "-s", "sol/ac.c", "-t", "auto", "--json", "-"], self.d)
        self.assertEqual((code, err), (1, "run-solutions: faulty test faulty/short: 0 Fisier de iesire vid!: the "
                                          "reference has 1 line, the count in quillbridge.in is 2\n"
                                          "run-solutions: time limit: 0.1 s (twice the slowest run of the "
                                          "solutions expected AC); export it with --time-limit 0.1\n"))
        self.assertEqual(json.loads(out)["time_limit"], 0.1)


class Terminal(Rows):
    def test_colour_on_a_terminal_alone(self):
        main, side = pty.openpty()
        try:
            r = subprocess.run([os.path.join(ARGS.bin, "run-solutions"), "set/t1", "-s", "sol/ac.c",
                                "-s", "sol/wa.py"], cwd=self.d, stdout=side, stderr=subprocess.PIPE, timeout=120,
                               env=dict(os.environ, **dict(ENV, NO_COLOR="")))
            os.close(side)
            side = None
            out = b""
            while True:
                try:
                    piece = os.read(main, 1 << 16)
                except OSError:  # the terminal's other end closed
                    break
                if not piece:
                    break
                out += piece
        finally:
            os.close(main)
            if side is not None:
                os.close(side)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(b"\x1b[32mAC ", out)
        self.assertIn(b"\x1b[31mWA ", out)
        self.assertIn(b": \x1b[1;31mUNEXPECTED\x1b[0m (WA on set/t1: 0 Gresit!)", out)
        # Not to a file, nor with NO_COLOR.
        for env in ({}, {"NO_COLOR": "1"}):
            r = subprocess.run([os.path.join(ARGS.bin, "run-solutions"), "set/t1", "-s", "sol/ac.c"], cwd=self.d,
                               capture_output=True, timeout=120, env=dict(os.environ, **dict(ENV, **env)))
            self.assertNotIn(b"\x1b", r.stdout)

    def test_progress_on_standard_error_for_many_runs(self):
        lay_out(self.d, {f"many/{i}/quillbridge.{role}": data for i in range(25)
                         for role, data in (("in", b"2 1\nink ford\n2 2\n"), ("ok", b"ford\n"))})
        out, code, err = run(["many", "-s", "sol/ac.c", "-s", "sol/wa.py=WA"], self.d)
        self.assertEqual((code, err), (0, "run-solutions: 50/50 runs\n"), out)
        out, code, err = run(["many/1", "many/2", "-s", "sol/ac.c"], self.d)
        self.assertEqual((code, err), (0, ""), out)

    def test_more_jobs_than_slots(self):
        """-j past the slots' users there are runs as many at once as there are."""
        lay_out(self.d, {f"many/{i}/quillbridge.{role}": data for i in range(520)
                         for role, data in (("in", b"2 1\nink ford\n2 2\n"), ("ok", b"ford\n"))})
        out, code, err = run(["many", "-s", "sol/ac.c", "-j", "600", "--json", "-"], self.d)
        self.assertEqual((code, err.splitlines()[-1:]), (0, ["run-solutions: 520/520 runs"]), err)
        self.assertEqual({r["verdict"] for r in json.loads(out)["runs"]}, {"AC"})


class Page(html.parser.HTMLParser):
    """What the page holds: its tags, the table's cells, what it loads."""

    def __init__(self):
        super().__init__()
        self.tags, self.rows, self.loads, self.polylines, self.limit = [], [], [], 0, 0
        self.strokes = []  # each solution's line: (colour, dashes)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.append(tag)
        if tag == "tr":
            self.rows.append([])
        if tag in ("td", "th") and self.rows:
            self.rows[-1].append(a.get("style", ""))
        for key in ("src", "href"):
            if key in a:
                self.loads.append(a[key])
        if tag == "polyline":
            self.polylines += 1
            self.strokes.append((a.get("stroke"), a.get("stroke-dasharray")))
        if tag == "line" and a.get("class") == "limit":
            self.limit += 1


class Html(Rows):
    def test_one_page_with_the_table_and_the_chart(self):
        out, code, err = run(["set", "-t", "0.3", "-s", "sol/ac.c", "-s", "sol/wa.py=WA", "-s", "sol/spin.c=TLE",
                              "--html", "page.html"], self.d)
        self.assertEqual((code, err), (0, ""), out)
        with open(os.path.join(self.d, "page.html"), encoding="utf-8") as f:
            text = f.read()
        page = Page()
        page.feed(text)
        self.assertEqual(page.loads, [], "the page loads something")
        self.assertNotIn("script", page.tags)
        self.assertNotIn("link", page.tags)
        self.assertNotIn("http", text.replace('xmlns="http://www.w3.org/2000/svg"', ""))
        # A header row and a row per test, a cell per solution, coloured by verdict.
        self.assertEqual([len(r) for r in page.rows], [4, 4, 4])
        self.assertEqual(len({r[1] for r in page.rows[1:]} | {r[2] for r in page.rows[1:]}
                             | {r[3] for r in page.rows[1:]}), 3, page.rows)
        self.assertEqual((page.tags.count("svg"), page.polylines, page.limit), (1, 3, 1))
        self.assertIn("time limit 0.3 s", text)
        shots = os.environ.get("QUILLBRIDGE_SCREENSHOT")
        if not shots:
            print("the screenshot is left out: QUILLBRIDGE_SCREENSHOT=DIR takes it", file=sys.stderr)
            return
        chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        self.assertTrue(chromium, "QUILLBRIDGE_SCREENSHOT asks for Chromium, which is not installed")
        os.makedirs(shots, exist_ok=True)
        shot = os.path.join(os.path.abspath(shots), "run-solutions.png")
        with tempfile.TemporaryDirectory() as profile:
            argv = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                    f"--screenshot={shot}", "--window-size=1000,800"]
            if os.geteuid() == 0:
                argv.append("--no-sandbox")
            r = subprocess.run(argv + ["file://" + os.path.join(self.d, "page.html")], capture_output=True,
                               timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertGreater(os.path.getsize(shot), 10000)


    def test_a_line_for_each_measured_solution_each_its_own(self):
        """Ten measured solutions, more than there are colours, each a line
        unlike the others; one that did not compile, no line at 0 s."""
        measured = ["ac.c", "ac.cpp", "ac.py", "wa.py=WA", "crash.c=RTE", "abort.cpp=RTE", "stdin.py=RTE",
                    "comment.c=WA", "half.c=TLE", "spin.c=TLE"]
        args = ["set/t1", "-t", "0.3", "--html", "page.html", "-s", "sol/broken.c=CE"]
        out, code, err = run(args + [a for m in measured for a in ("-s", "sol/" + m)], self.d)
        self.assertEqual((code, err), (0, ""), out)
        page = Page()
        with open(os.path.join(self.d, "page.html"), encoding="utf-8") as f:
            page.feed(f.read())
        self.assertEqual((page.polylines, len(set(page.strokes))), (len(measured), len(measured)), page.strokes)


class Export(Rows):
    def test_solutions_go_to_submissions_and_back(self):
        r = subprocess.run([os.path.join(ARGS.bin, "export"), "--to", "kattis", "--output", "k", "set",
                            "-s", "sol/ac.cpp", "-s", "sol/wa.py=WA", "-s", "sol/spin.c=TLE"],
                           cwd=self.d, capture_output=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        top = os.path.join(self.d, "k", "submissions")
        files = sorted(f"{d}/{f}" for d in os.listdir(top) for f in os.listdir(os.path.join(top, d)))
        self.assertEqual(files, ["accepted/ac.cpp", "time_limit_exceeded/spin.c", "wrong_answer/wa.py"])
        with open(os.path.join(self.d, "k", "problem.yaml"), "rb") as f:
            self.assertIn(b"# the organiser's to add; submissions/ holds the solutions given.\n", f.read())
        # The package's submissions read standard input: run as Kattis
        # runs them, these file-reading ones get nothing right.
        out, code, err = run(["k", "--io", "file", "-t", "0.3"], self.d)
        self.assertEqual((code, err), (0, ""), out)
        self.assertIn("k/submissions/wrong_answer/wa.py: got 2 WA; expected WA: ok", out)
        self.assertIn("k/submissions/time_limit_exceeded/spin.c: got 2 TLE; expected TLE: ok", out)

    def test_a_set_no_folder_holds(self):
        r = subprocess.run([os.path.join(ARGS.bin, "export"), "--to", "kattis", "--output", "k", "set",
                            "-s", "sol/ac.py=TLE,AC"], cwd=self.d, capture_output=True, timeout=120)
        self.assertEqual((r.returncode, r.stderr.decode(), os.path.exists(os.path.join(self.d, "k"))),
                         (2, "export: sol/ac.py: a Kattis package has no submissions/ folder for AC,TLE, only for "
                             "one of AC, WA, TLE, RTE\n", False))

    def test_only_kattis_carries_solutions(self):
        r = subprocess.run([os.path.join(ARGS.bin, "export"), "--to", "cms", "--output", "c", "set",
                            "-s", "sol/ac.py"], cwd=self.d, capture_output=True, timeout=120)
        self.assertEqual((r.returncode, r.stderr.decode()),
                         (2, "export: --solution: only a kattis package carries solutions, not cms\n"))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--bin", "--fixtures", "--examples", "--version"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    # Every row runs a solution in the default sandbox: where bubblewrap
    # cannot run, the whole table is skipped (ctest says so), and why.
    sys.path.insert(0, os.path.join(ARGS.bin, "python"))
    from quillbridge_tests import sandbox
    try:
        sandbox.check("bwrap", os.path.join(ARGS.bin, "sandbox-launcher"))
    except sandbox.SandboxError as e:
        print(f"skipped: every row: {e}")
        sys.exit(SKIPPED)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
