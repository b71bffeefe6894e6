"""Self-check of a task's test set: grade each reference answer against itself.

    check-tests [--checker PATH] PATH...

Each PATH is a test directory (one that holds quillbridge.in or
quillbridge.ok), a folder searched for them, a Kattis or DOMjudge problem
package (a folder with problem.yaml, its tests data/**/NAME.in with
NAME.ans), a CMS task folder in the Italian format (task.yaml,
input/inputN.txt with output/outputN.txt for N below its n_input), a
Kilonova test archive (grader.properties beside the tests), a Hydro
problem (testdata/ with config.yaml's cases), SYZOJ test data (data.yml's
cases), a Polygon package (problem.xml's test sets; a listed test that the
package lacks is faulty), a .zip of a package or an archive, or HUSTOJ's
FPS .xml file (each test_input with its test_output). Folders are searched
to the bottom, symbolic links followed (each real folder once); a test
reached twice is one test. For every test the real checker grades a
scratch copy in which the output is the reference answer itself; a test
that does not give "10 Corect!!!" can never give a correct solution its
points. An input without its reference, a reference without its input, or
two files for one role, is faulty too. Tests are only read, and archives
never unpacked.

The checker is the one beside this program (the build's check-tests runs
the build's checker, an installed one the installed checker), unless
--checker names another.

Prints one line per faulty test (its path, then the verdict and the cause)
and a summary line; warnings (a test whose count is 0 or less, a link to
nothing) on standard error.
A package or task that its grader refuses as a whole is named in one line
on standard error (the path, then why) and the search goes on with the
others, so that a folder of many tasks is checked whole.
Exit status: 0 when every test passes, 1 when any is faulty, 2 when any
task was refused (every other one still checked), on a usage error, when
no test is found, or on an error (one line naming the path and the
cause).
"""

import os
import sys
import tempfile

from . import cli
from .selfcheck import self_check
from .shared import counted, say


def main(here):
    return cli.run("check-tests", here, body)


def body(here):
    p = cli.parser("%(prog)s [--checker PATH] PATH...", __doc__)
    cli.add_common(p, here)
    p.add_argument("paths", nargs="*", metavar="PATH",
                   help="a test directory, a folder searched for them, a package, a task folder, a .zip or an FPS .xml")
    args = p.parse_args()
    if args.version:
        return cli.print_version()
    if not args.paths:
        p.print_usage(sys.stderr)
        cli.note("name at least one PATH")
        return 2
    checker = cli.checked_checker(args.checker)
    with tempfile.TemporaryDirectory(prefix="check-tests-") as scratch:
        tests, refused = cli.found_tests(args, keep_going=True)
        grading = os.path.join(scratch, "test")
        os.mkdir(grading)
        # Every task refused: its lines on standard error are the report.
        if not tests:
            return 2
        faulty = self_check(checker, tests, grading)
    if refused:
        say(f"and {counted(refused, 'task')} refused, each named on standard error above, "
            f"{'its' if refused == 1 else 'their'} tests not checked")
        return 2
    return 1 if faulty else 0
