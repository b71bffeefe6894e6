"""Run every solution over every test, as the grader will, and see whether
each got what it was written to get.

    run-solutions [OPTION...] TESTS... [-s SOLUTION[=EXPECTED]]... [--cmd NAME=COMMAND]...

TESTS are what check-tests takes, and are checked the same way first: a
faulty test is named, and is a judge fault (JF) for every solution, never
the solution's failure.

A SOLUTION is a C (.c), C++ (.cpp, .cc) or Python 3 (.py) source; --cmd
NAME=COMMAND runs anything else (-s NAME=EXPECTED gives it its
expectation). EXPECTED is a verdict or several, comma-separated (AC, WA,
TLE, MLE, OLE, RTE, CE; default AC): a solution meets it when every test's
verdict is one of them or AC, and, unless AC is among them, one test at
least gives one of them; JF tests are left out, and RTE/MLE meets RTE and
MLE both. Without -s and --cmd, the solutions the packages carry: a Kattis
package's submissions/<verdict>/, a Polygon package's problem.xml
solutions by tag, DOMjudge's @EXPECTED_RESULTS@: comment in a source.

Each source is compiled once, all at once, by --cc, --cxx or --python
(their defaults below; a Python source's syntax is checked first), a
compile error being CE, with the compiler's first lines.

Each run is alone in a new directory holding the test's quillbridge.in,
in a bubblewrap sandbox (--sandbox bwrap, the default): it reads
quillbridge.in and writes quillbridge.out (--io file, the default), or,
as a Kattis package's submissions and a Polygon package's solutions run,
reads standard input and writes standard output (--io stdio). Then the checker grades the output against the
reference, in a directory the solution never saw. --sandbox none runs with
the limits alone, and says so.

Verdicts: AC, WA (with the checker's message), TLE, MLE, OLE, RTE (with the
exit status or the signal), RTE/MLE (a failure under an address-space
limit, which may be either), CE, JF (the test's fault).

Prints a row per test with each solution's verdict, CPU time and peak
memory, then a line per solution: what it got, what was expected, ok or
UNEXPECTED (and the test that decided it), its slowest test and its
largest memory.
Exit status: 0 when every solution met its expectation and no test is
faulty, 1 when one did not or a test is faulty, 2 on a usage error, when
no test is found, when the sandbox cannot run, or on an error.
"""

import argparse
import math
import multiprocessing
import os
import queue
import signal
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor, as_completed

from . import cli, packaged, report, report_html, sandbox, solutions
from .shared import Refused, counted, note, say, shown
from .sources import BytesSource, FileSource
from .selfcheck import fault
from .verdicts import Run, judged, met

DEFAULT_TIME = 1.0
DEFAULT_MEMORY = 256
DEFAULT_OUTPUT = 64
DEFAULT_MAX_TIME = 10.0
PROCESSES = 64
# --confirm re-runs alone the runs this close to the limit, either side;
# -t auto wants each solution expected TLE past the limit by as much.
MARGIN = 1.5
PROGRESS_FROM = 50


def main(here):
    return cli.run("run-solutions", here, body)


def seconds_or_auto(text):
    if text == "auto":
        return text
    try:
        value = float(text)
    except ValueError:
        value = 0
    if not (value > 0 and math.isfinite(value)):
        raise argparse.ArgumentTypeError(f"{text!r} is neither a positive number of seconds nor auto")
    return value


def positive_float(text):
    value = seconds_or_auto(text)
    if value == "auto":
        raise argparse.ArgumentTypeError("'auto' is not a number of seconds")
    return value


def arguments(here):
    p = cli.parser("%(prog)s [OPTION...] TESTS... [-s SOLUTION[=EXPECTED]]... [--cmd NAME=COMMAND]...", __doc__)
    p.add_argument("-s", "--solution", action="append", default=[], metavar="SOLUTION[=EXPECTED]",
                   help="a solution and the verdicts it is written to get (default AC)")
    p.add_argument("--cmd", action="append", default=[], metavar="NAME=COMMAND",
                   help="a solution run as COMMAND (split as a shell would, not run by one)")
    p.add_argument("-t", "--time-limit", type=seconds_or_auto, metavar="SECONDS|auto",
                   help="CPU time per run (default: the package's, else 1); auto: twice the slowest run "
                        "of the solutions expected AC")
    p.add_argument("--max-time", type=positive_float, default=DEFAULT_MAX_TIME, metavar="SECONDS",
                   help="-t auto: the limit of the runs it measures (default: %(default)s)")
    p.add_argument("-m", "--memory-limit", type=cli.positive_int, metavar="MIB",
                   help=f"memory per run (default: the package's, else {DEFAULT_MEMORY})")
    p.add_argument("--output-limit", type=cli.positive_int, default=DEFAULT_OUTPUT, metavar="MIB",
                   help="output per run, files and standard output (default: %(default)s)")
    p.add_argument("-j", "--jobs", type=cli.positive_int, default=max(1, (os.cpu_count() or 2) // 2),
                   metavar="N",
                   help=f"runs at once (default: half the cores, %(default)s; at most {sandbox.SLOTS})")
    p.add_argument("--confirm", action="store_true",
                   help=f"run again, alone, every run within {MARGIN} times the time limit")
    p.add_argument("--io", choices=["file", "stdio"],
                   help="file: quillbridge.in and quillbridge.out; stdio: standard input and output "
                        "(default: stdio for a package's solutions that its grader runs so, file for the rest)")
    p.add_argument("--sandbox", choices=["bwrap", "none"], default="bwrap",
                   help="bwrap (default), or none: no isolation, the limits alone")
    p.add_argument("--cc", default=solutions.DEFAULT_CC, metavar="COMMAND",
                   help="how a .c source is compiled (default: %(default)s)")
    p.add_argument("--cxx", default=solutions.DEFAULT_CXX, metavar="COMMAND",
                   help="how a .cpp or .cc source is compiled (default: %(default)s)")
    p.add_argument("--python", default=solutions.DEFAULT_PYTHON, metavar="COMMAND",
                   help="what runs a .py source (default: %(default)s)")
    p.add_argument("--json", metavar="FILE", help="write every run and every solution as JSON (-: standard output)")
    p.add_argument("--html", metavar="FILE", help="write the table and a chart as one page")
    # The sandbox grades with the checker beside this program, as the
    # self-check does: one checker for both.
    cli.add_common(p, here, checker=False)
    p.add_argument("paths", nargs="*", metavar="TESTS", help="what check-tests takes")
    return p, p.parse_args()


def body(here):
    p, args = arguments(here)
    if args.version:
        return cli.print_version()
    if not args.paths:
        p.print_usage(sys.stderr)
        note("name at least one TESTS")
        return 2
    for path in (args.json, args.html):
        report.writable(path)
    args.launcher = sandbox.default_launcher(here)
    sandbox.check(args.sandbox, args.launcher)  # its SandboxError is a Refused: one line, exit 2
    if args.sandbox == "none":
        # As root, the runs are the slots' users', not root.
        who = ("as a user of its own, can read and write what any user can" if os.geteuid() == 0 else
               "as you, can read and write what you can")
        note(f"warning: --sandbox none: isolation is off; each solution runs {who} and reach the network; "
             "only the limits hold")
    checker = args.checker = cli.checked_checker(cli.default_checker(here))
    tests, _ = cli.found_tests(args)  # a package its grader refuses stops the run, as export
    found = packaged.find(args.paths)
    chosen = chosen_solutions(args, found)
    if args.sandbox == "bwrap":
        unshown(chosen, tests, args.paths)
    time_limit = args.time_limit or found.limit("time") or DEFAULT_TIME
    memory_limit = args.memory_limit or found.limit("memory") or DEFAULT_MEMORY
    auto = time_limit == "auto"
    if auto and not any(s.expected == ["AC"] for s in chosen):
        raise Refused("-t auto: no solution is expected AC, so none says how fast the tests can be passed")
    with tempfile.TemporaryDirectory(prefix="run-solutions-") as scratch:
        os.chmod(scratch, 0o711)  # for the slots' users: see compile_all
        faulty = self_checked(checker, tests, scratch, note if args.json == "-" else say)
        solutions.compile_all(chosen, os.path.join(scratch, "build"), args, args.jobs)
        run_limit = args.max_time if auto else time_limit
        outcomes = run_all(chosen, tests, faulty, args, run_limit, memory_limit, args.jobs)
        if auto:
            time_limit = auto_limit(chosen, tests, outcomes)
        if args.confirm:
            again = confirm(chosen, tests, outcomes, args, time_limit, memory_limit)
            note(f"--confirm: {counted(again, 'run')} within {MARGIN} times the limit run again, alone")
    runs = judge_all(chosen, tests, faulty, outcomes, time_limit, args.max_time if auto else None)
    show(args, tests, chosen, runs, faulty, {"time": time_limit, "memory": memory_limit})
    if auto:
        # Standard output holds the JSON alone when it is asked there.
        (note if args.json == "-" else say)(
            f"time limit: {time_limit:g} s (twice the slowest run of the solutions expected AC); "
            f"export it with --time-limit {time_limit:g}")
    if args.sandbox == "none":
        note(f"warning: {counted(len(runs), 'run')} without isolation (--sandbox none)")
    return 0 if all(s.met for s in chosen) and not faulty else 1


def chosen_solutions(args, found):
    commands = {}
    for text in args.cmd:
        s = solutions.command_given(text)
        if s.name in commands:
            raise Refused(f"--cmd {s.name}: named twice")
        commands[s.name] = s
    try:
        chosen = [s for s in (solutions.given(text, commands) for text in args.solution) if s]
    except ValueError as e:
        raise Refused(str(e))
    chosen += commands.values()
    if not chosen:
        chosen = found.solutions
        if not chosen:
            raise Refused("no solution: the TESTS carry none (a Kattis package's submissions/, a Polygon "
                          "package's problem.xml); name one with -s SOLUTION")
    names = set()
    for s in chosen:
        if s.name in names:
            raise Refused(f"{s.name}: given twice")
        names.add(s.name)
        s.io = args.io or ("stdio" if s.path and found.reads_stdin(s.path) else "file")
    return chosen


def unshown(chosen, tests, paths):
    """Refuses tests that the sandbox would show a solution, references
    and all: below the system's folders, or below a folder bound in for
    it (an argument `.`, a program's own installation)."""
    held = list(paths) + [t.ref.path for t in tests if isinstance(t.ref, FileSource)]

    def holding(folder):
        top = os.path.realpath(folder)
        if os.path.isdir(top):
            for path in held:
                real = os.path.realpath(path)
                if real == top or real.startswith(top.rstrip("/") + "/"):
                    return path
        return None

    # The system's folders, which every sandbox shows.
    for folder in sandbox.SYSTEM:
        path = holding(folder)
        if path:
            raise Refused(f"{shown(path)}: every solution's sandbox shows {folder}, which holds it, references "
                          "and all; copy the tests out of it")
    for s in chosen:
        for folder in s.binds:
            path = holding(folder)
            if path:
                raise Refused(f"{s.name}: the sandbox would show it {shown(folder)}, which holds "
                              f"{shown(path)}, references and all; give it a folder of its own")


def self_checked(checker, tests, scratch, tell):
    """{test: why} of the faulty tests, each named by `tell`."""
    grading = os.path.join(scratch, "self-check")
    os.mkdir(grading)
    faulty, seen = {}, {}
    for t in tests:
        why = fault(checker, t, grading, seen)
        if why:
            faulty[t] = why
            tell(f"faulty test {shown(t.name)}: {shown(why)}")
    return faulty


def limits(cpu, memory_mib, args):
    return sandbox.Limits(cpu=cpu, wall=2 * cpu + 1, memory=memory_mib * 1024,
                          output=args.output_limit << 20, processes=PROCESSES)


def run_one(s, t, args, run_limits, slot):
    return sandbox.run(s.command, t, s.io, run_limits, args.sandbox, slot, s.binds, checker=args.checker,
                       launcher=args.launcher)


# What a pool's forked processes run: set before they are forked, so that
# only a run's number goes to them and only its Outcome comes back; and
# each process's own slot, for the runs it makes one after another.
_WORK = []
_SLOT = None


def _take_slot(counter):
    global _SLOT
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # the main process alone answers ^C
    with counter.get_lock():
        _SLOT = counter.value
        counter.value += 1


def _run_numbered(i):
    return run_one(*_WORK[i], slot=_SLOT)


def forkable(todo):
    """Whether a forked process may read the tests: not through an
    archive's open file, whose offset it would share with the others."""
    return all(isinstance(src, (FileSource, BytesSource)) for _, t in todo for src in (t.inp, t.ref))


def run_all(chosen, tests, faulty, args, cpu, memory_mib, jobs):
    """{(solution, test): Outcome} of every run that can be made, `jobs` at
    once: in forked processes where it can (a Python process's threads
    start runs no faster than one each 2.5 ms, whatever -j), else in
    threads."""
    global _WORK
    # Each run at once needs a slot's user of its own: more are not run at once.
    jobs = min(jobs, sandbox.SLOTS)
    todo = [(s, t) for t in tests if t not in faulty for s in chosen if s.command]
    run_limits = limits(cpu, memory_mib, args)
    _WORK = [(s, t, args, run_limits) for s, t in todo]
    if jobs > 1 and forkable(todo) and hasattr(os, "fork"):
        context = multiprocessing.get_context("fork")
        pool = ProcessPoolExecutor(jobs, mp_context=context, initializer=_take_slot,
                                   initargs=(context.Value("i", 0),))
        submit = lambda i: pool.submit(_run_numbered, i)
    else:
        slots = queue.Queue()
        for slot in range(jobs):
            slots.put(slot)

        def threaded(i):
            slot = slots.get()
            try:
                return run_one(*_WORK[i], slot=slot)
            finally:
                slots.put(slot)
        pool = ThreadPoolExecutor(max_workers=jobs)
        submit = lambda i: pool.submit(threaded, i)
    results = [None] * len(todo)
    with pool:
        futures = {submit(i): i for i in range(len(todo))}
        try:
            for done, future in enumerate(as_completed(futures), start=1):
                results[futures[future]] = future.result()
                if len(todo) >= PROGRESS_FROM and (done % PROGRESS_FROM == 0 or done == len(todo)):
                    note(f"{done}/{len(todo)} runs")
        except BaseException:
            for future in futures:
                future.cancel()
            raise
    return {(s.name, t.name): o for (s, t), o in zip(todo, results)}


def auto_limit(chosen, tests, outcomes):
    """Twice the slowest CPU time of the solutions expected AC, up to the next 0.1 s.
    A run stopped at --max-time measured nothing but that bound: left out,
    its solution is then judged TLE against the limit the others give."""
    slowest = max([outcomes[s.name, t.name].cpu for s in chosen if s.expected == ["AC"]
                   for t in tests if (s.name, t.name) in outcomes
                   and outcomes[s.name, t.name].limit not in ("cpu", "wall")] or [0.0])
    return max(0.1, math.ceil(round(slowest * 2 * 10, 6)) / 10)


def confirm(chosen, tests, outcomes, args, time_limit, memory_mib):
    """Runs near the limit again, alone (parallel runs slow each other);
    how many."""
    cpu = args.max_time if args.time_limit == "auto" else time_limit
    again = 0
    for s in chosen:
        for t in tests:
            o = outcomes.get((s.name, t.name))
            if o and time_limit / MARGIN <= o.cpu <= time_limit * MARGIN:
                outcomes[s.name, t.name] = run_one(s, t, args, limits(cpu, memory_mib, args), 0)
                again += 1
    return again


def judge_all(chosen, tests, faulty, outcomes, time_limit, max_time):
    """{(solution, test): Run}; `max_time` the limit -t auto's runs had
    (None without -t auto)."""
    runs = {}
    for s in chosen:
        for t in tests:
            if t in faulty:
                r = Run(s.name, t.name, "JF", f"the test is faulty: {faulty[t]}")
            elif not s.command:
                r = Run(s.name, t.name, "CE", s.error.splitlines()[0] if s.error else "")
            else:
                o = outcomes[s.name, t.name]
                verdict, message = judged(o, time_limit)
                if o.message:
                    message += f" ({o.message})" if message else o.message
                r = Run(s.name, t.name, verdict, message, o)
            runs[s.name, t.name] = r
        mine = [runs[s.name, t.name] for t in tests]
        s.met, s.why = met(mine, s.expected)
        if s.met and max_time and "TLE" in s.expected and "AC" not in s.expected:
            # Past 1.5 times the limit in CPU time, or in wall-clock time
            # past where a run at that limit would be killed.
            far = MARGIN * time_limit
            if not any(r.verdict == "TLE" and (r.cpu > far or r.wall > 2 * far + 1) for r in mine):
                slow = max(mine, key=lambda r: r.cpu)
                s.met, s.why = False, (f"its slowest run, {slow.cpu:.2f} s on {slow.test}, is within "
                                       f"{MARGIN} times the limit {time_limit:g} s")
                if outcomes[s.name, slow.test].limit in ("cpu", "wall"):
                    # Stopped, not measured: it may need any time at all.
                    s.why = (f"its runs were stopped at --max-time {max_time:g} s, short of {MARGIN} times the "
                             f"limit {time_limit:g} s: raise --max-time past {far:g}")
    return runs


def show(args, tests, chosen, runs, faulty, limits_used):
    record = report.record(tests, chosen, runs, faulty, limits_used)
    if args.json != "-":
        colour = report.use_colour()
        report.table(tests, chosen, runs, colour)
        for s in chosen:
            report.summary(s, [runs[s.name, t.name] for t in tests], colour)
    if args.json:
        report.write_json(args.json, record)
    if args.html:
        report.write_file(args.html, report_html.page(tests, chosen, runs, limits_used))
