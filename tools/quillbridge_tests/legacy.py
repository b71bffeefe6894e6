"""The legacy layout: one folder per test, holding quillbridge.in and
quillbridge.ok; the legacy checker beside the tests."""

from .shared import IN, OK, numbered
from .pairing import Test
from .package import FOLDER

NAME = "legacy"
MARKS = "quillbridge.in or quillbridge.ok"
OUTPUT = "quillbridge-tests"


def packing(output):
    return FOLDER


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
