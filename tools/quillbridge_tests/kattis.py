"""The Kattis problem package (problemtools' legacy format, which DOMjudge
imports too): problem.yaml, data/**/NAME.in with NAME.ans, the output
validator under output_validators/."""

import hashlib
import os
import re
import uuid

from .shared import TASK, Refused, natural, note, numbered, shown
from .pairing import Test
from .package import FOLDER, ZIP
from .yaml_xml import dump_yaml, load_yaml

NAME = "kattis"
MARKS = "problem.yaml, domjudge-problem.ini, data/secret/ or data/sample/"
OUTPUT = TASK
GRADERS = ("Kattis", "DOMjudge", "problemtools")


def packing(output):
    return ZIP if output.lower().endswith(".zip") else FOLDER


def check_output(output):
    return None


def claims(folder):
    entries = folder.entries()
    return "problem.yaml" in entries or "domjudge-problem.ini" in entries \
        or folder.has_dir("data", "secret") or folder.has_dir("data", "sample")


def read(folder):
    if folder.entries().get("problem.yaml") == "file":
        # problemtools and DOMjudge refuse a package whose problem.yaml they
        # cannot read.
        meta = load_yaml(folder.file("problem.yaml"))
        if meta is not None and not isinstance(meta, dict):
            raise Refused(f"{folder.shown_path('problem.yaml')}: not a mapping of keys")
    if not folder.has_dir("data"):
        return [], {"data"}
    data = folder.child("data")
    tests = []
    if folder.finder.enter(data):
        group(data, tests)
    return tests, {"data"}


def group(here, tests):
    """The tests of the group `here` and of its groups, as problemtools'
    TestCaseGroup lists them: its entries in plain string order
    (sorted(os.listdir())), a folder a group read in its place, NAME.ans
    with NAME.in a test; a folder linked into two groups is read in each.
    The one-sided names are faulty tests, at their own places."""
    entries = here.entries()
    names = []
    for name in sorted(entries):
        base, ext = os.path.splitext(name)
        if entries[name] == "dir":
            group(here.child(name), tests)
        elif ext == ".ans":
            names.append(base)
            inp = here.file(base + ".in")
            missing = None if entries.get(base + ".in") == "file" else \
                f"no input: {here.shown_path(base + '.in')} is missing"
            tests.append(Test(here.shown_path(name if missing else base + ".in"), None if missing else inp,
                              here.file(name), missing))
        elif ext == ".in" and entries.get(base + ".ans") in (None, "dir"):
            names.append(base)
            tests.append(Test(here.shown_path(name), here.file(name), None,
                              f"no reference: {here.shown_path(base + '.ans')} is missing"))
    after = next((i for i in range(1, len(names)) if natural(names[i]) < natural(names[i - 1])), None)
    if after is not None:
        note(f"note: {here.name}: problemtools and DOMjudge run a group's tests in plain string order, so "
             f"{shown(names[after - 1])} before {shown(names[after])}: write the numbers at one width "
             "(01, 02, 10) to run them in number order")


# problemtools needs an input validator. This one checks what the checker
# needs of an input, and nothing of the task's own format: two integers in
# the 32-bit range at its start, the second the count of answer lines.
INPUT_VALIDATOR = """\
// Exit 42 when the test's input (standard input) begins with two integers
// in the 32-bit range, the second the number of answer lines the checker
// compares; 43 when it does not. Made by quillbridge-export.
#include <iostream>

int main()
{
    int first = 0;
    int count = 0;
    if (std::cin >> first >> count)
        return 42;
    std::cerr << "the input does not begin with two integers in the 32-bit range\\n";
    return 43;
}
"""


def tests_uuid(tests):
    """A uuid made from the tests' bytes: the same tests, the same package."""
    digest = hashlib.sha256()

    class Hashing:
        @staticmethod
        def write(piece):
            digest.update(piece)

    for test in tests:
        for source in (test.inp, test.ref):
            source.copy_to(Hashing)
            digest.update(b"\0end of file\0")
    return uuid.uuid5(uuid.NAMESPACE_URL, "quillbridge-export:" + digest.hexdigest())


# problemtools' output limit when problem.yaml sets none (MiB), and what it
# wants of the largest answer: an error past the limit, a warning past half.
OUTPUT_LIMIT = 8


def output_limit(answers, given):
    """limits.output (MiB) for the largest of the answers (Sources), or
    Refused when the setter's own is below it."""
    largest = max(answers, key=lambda a: a.size())
    size = largest.size()
    need = -(-size // 2**20)
    if given is None:
        return max(OUTPUT_LIMIT, 2 * need)
    if given < need:
        raise Refused(f"--output-limit {given}: {largest.name} is {size} bytes, more than {given} MiB, "
                      "and problemtools refuses an answer larger than the output limit")
    return given


# The folders of submissions/ that problemtools and DOMjudge read, and the
# verdict each holds its submissions to.
SUBMISSIONS = {"accepted": ("AC",), "wrong_answer": ("WA",), "time_limit_exceeded": ("TLE",),
               "run_time_error": ("RTE",)}


def submission_path(solution):
    """Where the package keeps a solution given to export (-s), by the
    verdict it is expected to get."""
    folder = next((f for f, words in SUBMISSIONS.items() if list(words) == list(solution.expected)), None)
    if folder is None:
        raise Refused(f"{solution.name}: a Kattis package has no submissions/ folder for "
                      f"{','.join(solution.expected)}, only for one of "
                      + ", ".join(w for words in SUBMISSIONS.values() for w in words))
    return f"submissions/{folder}/{os.path.basename(solution.path)}"


def write(package, tests, options):
    # problemtools reads problem.yaml (metadata.py, MetadataLegacy): the
    # legacy format has limits.memory and limits.output (MiB) and no time
    # limit, which DOMjudge's ImportProblemService takes from .timelimit at
    # the package's root and problemtools allows there; validation: custom
    # takes output_validators/. DOMjudge reads data/sample/ and
    # data/secret/, and a test's .desc as its description.
    meta = {"name": TASK, "uuid": str(options.uuid or tests_uuid(tests)), "license": options.licence}
    if options.rights_owner:
        meta["rights_owner"] = options.rights_owner
    meta["validation"] = "custom"
    meta["limits"] = {"memory": options.memory_limit,
                      "output": output_limit([t.ref for t in tests], options.output_limit)}
    if options.solutions:
        header = ["Made by quillbridge-export. The statement (problem_statement/) is",
                  "the organiser's to add; submissions/ holds the solutions given."]
    else:
        header = ["Made by quillbridge-export. The statement (problem_statement/) and",
                  "the submissions (submissions/) are the organiser's to add."]
    package.put("problem.yaml", data=dump_yaml(header, meta, "problem.yaml"))
    package.put(".timelimit", data=f"{options.time_limit}\n".encode())
    mapping = []
    for test, n in numbered(tests, 1):
        base = f"data/secret/{n}"
        package.put(base + ".in", test.inp)
        package.put(base + ".ans", test.ref)
        package.put(base + ".desc", data=f"exported from {shown(test.name)}\n".encode())
        mapping.append((test, base))
    package.put("input_validators/quillbridge/validate.cpp", data=INPUT_VALIDATOR.encode())
    package.put("output_validators/quillbridge/checker-kattis.cpp", options.sources.single("checker-kattis.cpp"))
    for solution in options.solutions:
        package.put(submission_path(solution), solution.path)
    return mapping


def short_name_note(output):
    """problemtools' rule for the folder's name, or None when it keeps it."""
    if re.fullmatch(r"[a-z0-9]+", os.path.splitext(os.path.basename(output))[0]):
        return None
    return "note: problemtools takes a package's folder name as its short name, which is [a-z0-9]+ only"
