"""Export a checked test set as a grader's package.

    export --to FORMAT [--output DIR_OR_ZIP] [--force | --skip-faulty] [--replace] TESTS...

TESTS are what check-tests takes, and are checked the same way first: a
faulty test stops the export (exit 1) and nothing is written, unless
--skip-faulty, which leaves every faulty test out (naming each) and
exports the rest, or --force, which exports every test that has both its
files, faulty ones too, and names each one it leaves out. Tests are numbered in the natural order of their
paths; the mapping from each source path to its exported name is printed,
and kept in the package where the format has room for it. Bytes are
copied exactly; the same tests give the same package.

Formats:
  kattis    a problem package (a folder, or a .zip when DIR_OR_ZIP ends in
            .zip) for problemtools, DOMjudge and Kattis, with the validator
            source output_validators/quillbridge/checker-kattis.cpp
  cms       a task folder in CMS's Italian format for cmsImportTask, with
            the static comparator check/checker
  kilonova  a test archive (.zip) for Kilonova, with checker-kilonova.cpp as
            the private attachment checker.cpp
  hydro     a problem zip for Hydro's Problems > Import: problem.yaml and
            testdata/ (config.yaml with the limits, checker_type kattis and
            checker-kattis.cpp)
  syzoj     a test data zip for SYZOJ (judge-v3): data.yml, the tests and
            checker-syzoj.cpp as the special judge spj_cpp17.cpp; the
            limits are the problem's settings, not the zip's
  hustoj    an FPS XML file (.xml) for HUSTOJ's Import FPS: the title, the
            limits, the tests as text and checker-hustoj.cpp in <spj>; a
            test XML cannot carry (not UTF-8, a control byte) is refused,
            each CR written as &#13; (HUSTOJ's import stores CR LF as LF)
  legacy    one directory per test (quillbridge.in, quillbridge.ok) and
            the legacy checker

-s SOLUTION[=EXPECTED] (kattis only) copies a solution into the package's
submissions/accepted/, wrong_answer/, time_limit_exceeded/ or
run_time_error/ by its expected verdict (AC, WA, TLE or RTE; default AC),
as run-solutions takes it.

The output must not exist, or be empty, unless --replace. The package is
made in a temporary sibling and put in the output's place in one step at
the end, so that the output's name holds the old package or the new one,
whole, at every moment. The TESTS are never written.

Exit status: 0 when the package is written, 1 when a test is faulty
(nothing written), 2 on a usage error, when no test is found, or on an
error (one line naming the path and the cause: the output cannot be
written, an archive is refused, ...).
"""

import argparse
import os
import signal
import sys
import tempfile
import uuid

from . import LAYOUTS, cli, layout
from .shared import MEMORY_LIMITS, TIME_LIMITS, Refused, counted, natural, note, reason, say
from .package import Package
from .pairing import Test
from .selfcheck import self_check
from .solutions import given

LICENCES = ["unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"]


def main(here):
    return cli.run("export", here, body)


def writers():
    return [name for name in LAYOUTS if getattr(layout(name), "write", None)]


def format_name(text):
    """--to's argument: a format, or a message that points from a grader's
    name, or a name in another case, to the format to give."""
    if text in writers():
        return text
    wanted = text.lower()
    if wanted in writers():
        raise argparse.ArgumentTypeError(f"{text!r}: formats are named in lower case: --to {wanted}")
    for name in writers():
        for grader in getattr(layout(name), "GRADERS", ()):
            if grader.lower() == wanted:
                raise argparse.ArgumentTypeError(f"{text!r} is a grader: {grader} imports the format {name} "
                                                 f"(--to {name})")
    if wanted in LAYOUTS:
        raise argparse.ArgumentTypeError(f"{text!r}: {wanted} packages are read, not written; the formats: "
                                         + ", ".join(writers()))
    raise argparse.ArgumentTypeError(f"{text!r} is not a format ({', '.join(writers())}); docs/cards.md says "
                                     "which one each grader takes, or how to plug it in by hand")


def limit(kind, bounds, unit):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:  # a word, or more digits than Python converts
            value = None
        if value is None or not (bounds[0] <= value <= bounds[1]):
            raise argparse.ArgumentTypeError(f"{text[:40]!r} is not a limit from {bounds[0]} to {bounds[1]} {unit} "
                                             "(what the graders take)")
        return value
    return parse


def body(here):
    p = cli.parser("%(prog)s --to FORMAT [--output DIR_OR_ZIP] [--force | --skip-faulty] [--replace] [OPTION...] "
                   "TESTS...",
                   __doc__)
    p.add_argument("--to", type=format_name, metavar="FORMAT", help=", ".join(writers()))
    p.add_argument("--output", metavar="DIR_OR_ZIP",
                   help="where to write the package (default: " + ", ".join(
                       f"{layout(n).OUTPUT} for {n}" for n in writers()) + ")")
    leave = p.add_mutually_exclusive_group()
    leave.add_argument("--force", action="store_true",
                       help="export every test that has both its files, faulty ones too")
    leave.add_argument("--skip-faulty", action="store_true",
                       help="leave each faulty test out, name it, and export the rest")
    p.add_argument("--replace", action="store_true", help="replace an output that exists")
    p.add_argument("--time-limit", type=limit(float, TIME_LIMITS, "seconds"), metavar="SECONDS",
                   help="kattis, cms, kilonova, hydro, hustoj: the time limit per test (default: 1.0)")
    p.add_argument("--memory-limit", type=limit(int, MEMORY_LIMITS, "MiB"), metavar="MIB",
                   help="kattis, cms, kilonova, hydro, hustoj: the memory limit (default: 256)")
    p.add_argument("--output-limit", type=limit(int, MEMORY_LIMITS, "MiB"), metavar="MIB",
                   help="kattis: the output limit (default: twice the largest answer, and at least 8, so that "
                        "problemtools neither refuses nor warns)")
    p.add_argument("--licence", choices=LICENCES, default="unknown", metavar="LICENCE",
                   help="kattis: the licence in problem.yaml (default: %(default)s)")
    p.add_argument("--rights-owner", metavar="TEXT", help="kattis: the rights owner in problem.yaml")
    p.add_argument("--uuid", type=uuid.UUID, metavar="UUID",
                   help="kattis: the problem's uuid (default: one made from the tests' bytes)")
    p.add_argument("-s", "--solution", action="append", default=[], metavar="SOLUTION[=EXPECTED]",
                   help="kattis: a solution for submissions/, in the folder of its expected verdict "
                        "(AC, WA, TLE or RTE; default AC), as run-solutions takes it")
    cli.add_common(p, here)
    p.add_argument("paths", nargs="*", metavar="TESTS", help="what check-tests takes")
    args = p.parse_args()
    if args.version:
        return cli.print_version()
    if not args.to or not args.paths:
        p.print_usage(sys.stderr)
        note("name a FORMAT (--to) and at least one TESTS")
        return 2
    fmt = layout(args.to)
    # SYZOJ's test data has no room for them: its writer says so.
    args.limits_given = args.time_limit is not None or args.memory_limit is not None
    args.time_limit = 1.0 if args.time_limit is None else args.time_limit
    args.memory_limit = 256 if args.memory_limit is None else args.memory_limit
    if args.output is None:
        args.output = fmt.OUTPUT
    args.solutions = packed_solutions(args, fmt)
    refused = fmt.check_output(args.output)
    if refused:
        raise Refused(refused)
    checker = cli.checked_checker(args.checker)
    args.sources = cli.Sources(here, checker)
    check_output(args.output, args.paths, args.replace)
    short = getattr(fmt, "short_name_note", lambda output: None)(args.output)
    if short:
        note(short)
    # A signal that ends the export ends it through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with tempfile.TemporaryDirectory(prefix="export-") as scratch:
        tests, _ = cli.found_tests(args)
        grading = os.path.join(scratch, "test")
        os.mkdir(grading)
        faulty = set(self_check(checker, tests, grading))
        if faulty and not (args.force or args.skip_faulty):
            note(f"nothing written: {counted(len(faulty), 'faulty test')} (--skip-faulty exports the others; "
                 "--force exports every test that has both its files, faulty ones too)")
            return 1
        kept = []
        for t in tests:
            why = "faulty" if args.skip_faulty and t in faulty else t.paired()
            if why:
                note(f"left out {t.name}: {why}")
            else:
                kept.append(t)
        if not kept:
            raise Refused(f"{' '.join(args.paths)}: no test to export: each one is left out above")
        write(args, fmt, sorted(kept, key=lambda t: natural(t.name)))
    return 0


def as_given(name, paths):
    """How the package's comments name a test: as its PATH was given, and,
    where that PATH is absolute, from the PATH's own folder on (set/t1 for
    /home/setter/set/t1), so that an uploaded package does not carry the
    setter's folders."""
    for path in sorted(paths, key=len, reverse=True):
        if not os.path.isabs(path) or not name.startswith(path):
            continue
        rest = name[len(path):]
        if path.endswith(os.sep) and rest:
            rest = os.sep + rest
        top = os.path.basename(os.path.normpath(path))
        if top and (not rest or rest[0] in (os.sep, ":")):
            return top + rest
    return name


def packed_solutions(args, fmt):
    if args.solution and fmt.NAME != "kattis":
        raise Refused(f"--solution: only a kattis package carries solutions, not {fmt.NAME}")
    try:
        solutions = [given(text, {}) for text in args.solution]
    except ValueError as e:
        raise Refused(str(e))
    places = {}
    for s in solutions:
        place = fmt.submission_path(s)
        if place in places:
            raise Refused(f"{s.name} and {places[place]} would both be {place}: rename one")
        places[place] = s.name
    return solutions


def write(args, fmt, tests):
    pkg = None
    # The writers name each test in the package by its name as given; the
    # report below names it as found.
    named = [Test(as_given(t.name, args.paths), t.inp, t.ref) for t in tests]
    found = {id(g): t for g, t in zip(named, tests)}
    try:
        pkg = Package(args.output, fmt.packing(args.output))
        mapping = [(found[id(g)], name) for g, name in fmt.write(pkg, named, args)]
        pkg.finish()
    except OSError as e:
        if pkg:
            pkg.discard()
        raise Refused(f"{args.output}: cannot write the package: {reason(e)}")
    except BaseException:
        if pkg:
            pkg.discard()
        raise
    for test, name in mapping:
        say(f"{test.name} -> {name}")
    say(f"{args.output}: {counted(len(tests), 'test')} as {args.to}")


def overlaps(a, b):
    a, b = os.path.realpath(a), os.path.realpath(b)
    return a == b or a.startswith(b.rstrip(os.sep) + os.sep) or b.startswith(a.rstrip(os.sep) + os.sep)


def check_output(output, paths, replace):
    try:
        refused = refusal(output, paths, replace)
    except OSError as e:
        refused = f"{output}: {reason(e)}"
    if refused:
        raise Refused(refused)


def refusal(output, paths, replace):
    """Why the output cannot be written, or None."""
    for path in paths:
        if overlaps(output, path):
            return f"{output}: the output would be in or around the tests {path}; name another"
    if os.path.isdir(output) and os.listdir(output) or os.path.isfile(output) and os.path.getsize(output):
        if not replace:
            return f"{output} exists and is not empty: name another output, or --replace it"
    elif os.path.lexists(output) and not (os.path.isdir(output) or os.path.isfile(output)):
        return f"{output} exists and is neither a folder nor a file"
    parent = os.path.dirname(os.path.abspath(output))
    if not os.path.isdir(parent):
        return f"{output}: no folder {parent}"
    return None
