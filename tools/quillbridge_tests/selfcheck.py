"""Each test's reference graded against itself, by the real checker, in a
scratch copy: a test that does not give "10 Corect!!!" can never give a
correct solution its points."""

import os
import shutil
import signal
import subprocess

from .shared import IN, OK, OUT, READ_ERRORS, Refused, counted, note, reason, say
from .sources import FileSource

CORRECT = "10 Corect!!!"
MAX_LINE = 99
PROGRESS_FROM = 50  # tests; smaller sets need no progress report


# How much of an input is read for its two integers: a test is read in
# pieces, never whole, and no input a setter writes puts them further in.
INTEGERS_WITHIN = 1 << 20


def reference_shape(source, count):
    """How many lines the reference has, counted up to `count`, and the
    first of those (its number, its length) longer than the checker
    compares, as its text-mode reader sees them (CR LF is LF); read in
    pieces. None if it cannot be read."""
    lines, length, last, long = 0, 0, b"", None
    try:
        with source.open() as f:
            while lines < count:
                piece = f.read(1 << 20)
                if not piece:
                    if length:  # a last line without its LF
                        lines += 1
                        if length > MAX_LINE:
                            long = long or (lines, length)
                    break
                *ended, rest = piece.split(b"\n")
                for part in ended:
                    if part:
                        last = part[-1:]
                    n = length + len(part) - (last == b"\r")
                    lines += 1
                    if n > MAX_LINE:
                        long = long or (lines, n)
                    length, last = 0, b""
                    if lines >= count:
                        break
                if rest:
                    length, last = length + len(rest), rest[-1:]
    except (Refused,) + READ_ERRORS:
        return None
    return min(lines, count), long


def leading_integers(raw):
    """The first two integers of the input, or None if it has not two in range."""
    fields = raw.split(None, 2)
    values = []
    for field in fields[:2]:
        digits = field
        sign = b""
        if digits[:1] in (b"+", b"-"):
            sign, digits = digits[:1], digits[1:]
        lead = len(digits) - len(digits.lstrip(b"0123456789"))
        if lead == 0:
            return None
        # Past its leading zeros, more than 10 digits are out of range: not
        # converted, as Python refuses to convert more than 4300.
        significant = digits[:lead].lstrip(b"0") or b"0"
        if len(significant) > 10:
            return None
        value = int(sign + significant)
        if not -(2**31) <= value < 2**31:
            return None
        values.append(value)
        if lead < len(digits):  # text right after the digits ends the number
            break
    return values if len(values) == 2 else None


def cause(test):
    """Why the reference fails against itself, in a problem setter's words."""
    in_name = test.inp.basename()
    raw_in = test.inp.read(INTEGERS_WITHIN)
    if raw_in is None:
        return f"{in_name} is not a readable regular file"
    numbers = leading_integers(raw_in)
    if numbers is None:
        return f"{in_name} does not begin with two integers in the 32-bit range"
    count = numbers[1]
    shape = reference_shape(test.ref, count) if test.ref.regular() else None
    if shape is None:
        return f"the reference {test.ref.basename()} is missing or not a readable regular file"
    lines, long = shape
    if long:
        return (f"line {long[0]} of the reference has {long[1]} characters; "
                f"at most {MAX_LINE} can be compared")
    if lines < count:
        return f"the reference has {counted(lines, 'line')}, the count in {in_name} is {count}"
    return "see checker-explain in a copy of the test"


def copy(source, path):
    """The source's bytes into path; False when a file of a folder cannot
    be read (the checker then finds no file there, as a grader would). A
    member of an archive that cannot be read is an error: the archive is
    broken, and no test of it is checked on half of it."""
    if source is None or not source.regular():
        return False
    try:
        with open(path, "wb") as f:
            source.copy_to(f)
        return True
    except Refused:
        os.remove(path)
        if not isinstance(source, FileSource):
            raise
        return False


def self_grade(checker, test, scratch):
    """The checker's verdict on a copy of the test whose output is its reference."""
    path = scratch
    try:
        for name in os.listdir(scratch):
            os.remove(os.path.join(scratch, name))
        path = os.path.join(scratch, IN)
        copy(test.inp, path)
        path = os.path.join(scratch, OK)
        if copy(test.ref, path):
            path = os.path.join(scratch, OUT)
            with open(os.path.join(scratch, OK), "rb") as f, open(path, "wb") as g:
                shutil.copyfileobj(f, g, 1 << 20)
        else:
            path = os.path.join(scratch, OUT)
            open(path, "wb").close()
    except OSError as e:  # a full scratch disk, most likely
        raise Refused(f"{path}: cannot write the scratch copy of {test.name}: {reason(e)}")
    return verdict_in(checker, scratch, test.name)


def verdict_in(checker, folder, name):
    """The checker's verdict in `folder`, which holds the three files of the
    test `name`; a checker that fails or prints nothing is Refused."""
    try:
        run = subprocess.run([checker], cwd=folder, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        raise Refused(f"{checker}: no verdict on {name} in 60 seconds")
    except OSError as e:
        raise Refused(f"{checker}: cannot run it: {reason(e)}")
    if run.returncode < 0:
        raise Refused(f"{checker} failed on {name} (killed by signal {-run.returncode}, "
                      f"{signal_name(-run.returncode)})")
    if run.returncode != 0:
        raise Refused(f"{checker} failed on {name} (exit {run.returncode})")
    # Nothing at all is no verdict of a test: the program is not the checker.
    if not run.stdout:
        raise Refused(f"{checker}: printed no verdict on {name}")
    return run.stdout.decode("utf-8", "replace")


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "an unknown signal"


def count_of(test):
    raw = test.inp.read(INTEGERS_WITHIN)
    numbers = leading_integers(raw) if raw is not None else None
    return numbers[1] if numbers else None


def fault(checker, test, scratch, seen=None):
    """Why the test is faulty ("VERDICT: cause", or what it lacks), or None.
    `seen`, a dict kept across the tests of one run, grades each pair of
    files once: a metadata file may list one case thousands of times (each
    a test of its grader), and each grading starts the checker."""
    if test.missing:
        return test.missing
    key = (test.inp.key(), test.ref.key())
    if seen is not None and key in seen:
        return seen[key]
    why = graded_fault(checker, test, scratch)
    if seen is not None:
        seen[key] = why
    return why


def graded_fault(checker, test, scratch):
    verdict = self_grade(checker, test, scratch)
    if verdict != CORRECT:
        return f"{verdict}: {cause(test)}"
    count = count_of(test)
    if count is not None and count <= 0:
        note(f"warning: {test.name}: its count is {count}, so it accepts any output, an empty one too "
             "(and in a CMS task that reads standard output, a program that writes nothing)")
    return None


def self_check(checker, tests, scratch):
    """Prints a line per faulty test and the summary; the faulty tests, in
    their order."""
    faulty, seen = [], {}
    progress = len(tests) >= PROGRESS_FROM
    for done, test in enumerate(tests, start=1):
        why = fault(checker, test, scratch, seen)
        if why:
            faulty.append(test)
            say(f"{test.name}: {why}")
        if progress and (done % 100 == 0 or done == len(tests)):
            note(f"{done}/{len(tests)} checked")
    say(f"{counted(len(tests), 'test')} checked, {len(tests) - len(faulty)} pass, {len(faulty)} faulty")
    return faulty
