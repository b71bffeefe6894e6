"""What every module of the tools shares: the task's file names, the
error that ends a run, output, and how names are shown, ordered and
numbered."""

import os
import re
import sys
import zipfile
import zlib


IN, OUT, OK = "quillbridge.in", "quillbridge.out", "quillbridge.ok"
TASK = "quillbridge"
# A layout's read() returns it for `owned` when it read the whole subtree.
ALL = "*"

# The limits every grader written to can take, and so every limit a
# package may give: HUSTOJ keeps the time limit as DECIMAL(10,3) seconds
# and the memory limit as a 32-bit int (MiB), and Hydro's judge a case's
# time in whole milliseconds.
TIME_LIMITS = (0.001, 9999999.999)
MEMORY_LIMITS = (1, 2**31 - 1)

# The name the program was called by (set by cli.start), so that an
# installed copy (quillbridge-check-tests) names itself.
PROG = "check-tests"


class Refused(Exception):
    """An error that ends the run with exit 2: one line, the path first,
    then the cause."""


# What reading a file, or an archive's member, raises.
READ_ERRORS = (OSError, zipfile.BadZipFile, EOFError, ValueError, zlib.error, NotImplementedError, RuntimeError)


def encoded(text):
    # Names come from the file system as it decoded them; their bytes go
    # out as they were, whatever the stream's encoding would refuse, but
    # for the control characters, escaped, so that a report line or an
    # error stays one line.
    text = re.sub(r"[\x00-\x08\x0a-\x1f\x7f]", lambda m: f"\\x{ord(m.group()):02x}", text)
    return text.encode("utf-8", "surrogateescape")


def say(line, coloured=False):
    """One line on standard output; `coloured`: a line already made
    printable (by shown()) but for the terminal's colour sequences, which
    go out as they are."""
    try:
        sys.stdout.flush()
        sys.stdout.buffer.write((line.encode("utf-8") if coloured else encoded(line)) + b"\n")
        sys.stdout.buffer.flush()
    except OSError as e:
        # What is left in the stream's buffer goes nowhere at the exit,
        # instead of a second report of the same error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        raise Refused(f"standard output: {reason(e)}")


def note(line):
    """One line on standard error, after the program's name."""
    sys.stdout.flush()
    sys.stderr.flush()
    sys.stderr.buffer.write(encoded(f"{PROG}: {line}") + b"\n")
    sys.stderr.buffer.flush()


def shown(text):
    """`text` as printable text alone, for a line of metadata: a backslash,
    every character that is not printable (controls, U+0085, U+2028,
    U+2029, which end a YAML comment) and every byte of a name that is not
    UTF-8 as a backslash escape, so that the text cannot end its line and
    the name can be read back from it."""
    out = []
    for c in text:
        n = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif 0xDC80 <= n <= 0xDCFF:  # a byte that was not UTF-8
            out.append(f"\\x{n - 0xDC00:02x}")
        elif c.isprintable() and c != "\ufeff":
            out.append(c)
        elif n < 0x100:
            out.append(f"\\x{n:02x}")
        elif n < 0x10000:
            out.append(f"\\u{n:04x}")
        else:
            out.append(f"\\U{n:08x}")
    return "".join(out)


def natural(text):
    """A key that orders "t2" before "t10"; ties keep the plain order. Only
    ASCII digits make a number, ordered by its digits past the leading
    zeros (their count, then the digits): never converted, as a name may
    hold more digits than Python converts."""
    return [run if i % 2 == 0 else (len(run.lstrip("0")), run.lstrip("0"))
            for i, run in enumerate(re.split(r"([0-9]+)", text))], text


def small(digits, most):
    """Whether the ASCII digits `digits` (a sign and blanks around them
    aside) make a number of at most `most` digits past their leading zeros:
    one that int() converts at no cost (Python converts no more than 4300)."""
    return len(digits.strip().lstrip("+-").lstrip("0")) <= most


def counted(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")


def reason(e):
    return e.strerror if isinstance(e, OSError) and e.strerror else str(e) or type(e).__name__


def numbered(tests, first):
    """(test, number as text) in order, zero-padded to one width."""
    width = max(2, len(str(first + len(tests) - 1)))
    return [(t, str(first + i).zfill(width)) for i, t in enumerate(tests)]
