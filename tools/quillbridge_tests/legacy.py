"""The legacy layout: one folder per test, holding quillbridge.in and
quillbridge.ok; the legacy checker beside the tests."""

from .core import IN, OK, Test

NAME = "legacy"
MARKS = "quillbridge.in or quillbridge.ok"
OUTPUT = "quillbridge-tests"


def zipped(output):
    return False


def check_output(output):
    return None


def claims(folder):
    entries = folder.entries()
    return entries.get(IN, "dir") != "dir" or entries.get(OK, "dir") != "dir"


def read(folder):
    inp, ref = folder.file(IN), folder.file(OK)
    if folder.entries().get(IN, "dir") == "dir":
        return [Test(folder.name, None, ref, f"no input: {inp.name} is missing")], set()
    # A missing reference is the checker's to name, as the grader would.
    return [Test(folder.name, inp, ref)], set()


def write(package, tests, options):
    mapping = []
    for test, n in numbered(tests, 1):
        package.put(f"{n}/{IN}", test.inp)
        package.put(f"{n}/{OK}", test.ref)
        mapping.append((test, n))
    package.put("checker", options.sources.checker, executable=True)
    return mapping


def numbered(tests, first):
    """(test, number as text) in order, zero-padded to one width."""
    width = max(2, len(str(first + len(tests) - 1)))
    return [(t, str(first + i).zfill(width)) for i, t in enumerate(tests)]
