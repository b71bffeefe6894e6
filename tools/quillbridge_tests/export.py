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
            test XML cannot carry (not UTF-8, a control byte) or with CR LF
            line ends (which HUSTOJ's import makes LF) is refused
  legacy    one directory per test (quillbridge.in, quillbridge.ok) and
            the legacy checker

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
import math
import os
import signal
import sys
import tempfile
import uuid

from . import LAYOUTS, cli, layout
from .shared import Refused, counted, natural, note, reason, say
from .package import Package
from .selfcheck import self_check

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


def limit(kind):
    def parse(text):
        try:
            value = kind(text)
        except ValueError:
            value = 0
        if not (value > 0 and math.isfinite(value)):
            raise ValueError(text)
        return value
    parse.__name__ = "positive number"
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
    p.add_argument("--time-limit", type=limit(float), metavar="SECONDS",
                   help="kattis, cms, kilonova, hydro, hustoj: the time limit per test (default: 1.0)")
    p.add_argument("--memory-limit", type=limit(int), metavar="MIB",
                   help="kattis, cms, kilonova, hydro, hustoj: the memory limit (default: 256)")
    p.add_argument("--licence", choices=LICENCES, default="unknown", metavar="LICENCE",
                   help="kattis: the licence in problem.yaml (default: %(default)s)")
    p.add_argument("--rights-owner", metavar="TEXT", help="kattis: the rights owner in problem.yaml")
    p.add_argument("--uuid", type=uuid.UUID, metavar="UUID",
                   help="kattis: the problem's uuid (default: one made from the tests' bytes)")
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


def write(args, fmt, tests):
    pkg = None
    try:
        pkg = Package(args.output, fmt.packing(args.output))
        mapping = fmt.write(pkg, tests, args)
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
