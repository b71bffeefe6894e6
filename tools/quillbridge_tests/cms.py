"""CMS's Italian task format (cmscontrib/loaders/italy_yaml.py): task.yaml,
input/inputN.txt with output/outputN.txt for N in range(n_input), and the
comparator check/checker."""

import re

from .shared import IN, OUT, TASK, Refused, note, shown
from .pairing import Test
from .package import FOLDER
from .yaml_xml import dump_yaml, load_yaml

NAME = "cms"
MARKS = "task.yaml, or input/ and output/"
OUTPUT = TASK
GRADERS = ("CMS", "TPS")
# Each test below n_input that has no files is a line of the report.
MAX_TESTS = 100000


def packing(output):
    return FOLDER


def check_output(output):
    return None


def claims(folder):
    return "task.yaml" in folder.entries() or folder.has_dir("input") and folder.has_dir("output")


def n_input(folder):
    """task.yaml's n_input, as CMS's loader reads it (int(conf['n_input'])),
    or None without a task.yaml."""
    if folder.entries().get("task.yaml") is None:
        return None
    where = folder.shown_path("task.yaml")
    conf = load_yaml(folder.file("task.yaml"))
    if not isinstance(conf, dict):
        raise Refused(f"{where}: not a mapping of keys")
    if "n_input" not in conf:
        raise Refused(f"{where}: no n_input, which CMS needs to know how many tests it grades "
                      "(a gen/GEN is not read here)")
    n = conf["n_input"]
    if isinstance(n, str) and re.fullmatch(r"\s*[+-]?[0-9]+\s*", n):
        n = int(n)
    if isinstance(n, bool) or not isinstance(n, int) or n < 0:
        raise Refused(f"{where}: n_input is {shown(repr(n))}, not a count of tests")
    if n > MAX_TESTS:
        raise Refused(f"{where}: n_input is {n}, more tests than this reads ({MAX_TESTS})")
    return n


def read(folder):
    n = n_input(folder)
    found = {}
    for side, sub in enumerate(("input", "output")):
        if not folder.has_dir(sub):
            continue
        for name, kind in folder.child(sub).entries().items():
            # Only the names CMS opens ("input%d.txt" % i): input01.txt is none.
            m = re.fullmatch(sub + r"(0|[1-9][0-9]*)\.txt", name)
            if m and kind != "dir":
                found.setdefault(int(m.group(1)), [None, None])[side] = folder.child(sub).file(name)
    inp_name = lambda i: folder.shown_path("input", f"input{i}.txt")
    ref_name = lambda i: folder.shown_path("output", f"output{i}.txt")
    tests = []
    for i in sorted(set(found) | set(range(n or 0))):
        inp, ref = found.get(i, (None, None))
        if n is not None and i >= n:
            note(f"{(inp or ref).name}: not graded: task.yaml's n_input is {n}")
        elif inp and ref:
            tests.append(Test(inp.name, inp, ref))
        elif inp:
            tests.append(Test(inp.name, inp, None, f"no reference: {ref_name(i)} is missing"))
        elif ref:
            tests.append(Test(ref.name, None, ref, f"no input: {inp_name(i)} is missing"))
        else:
            tests.append(Test(inp_name(i), None, None, f"no input and no reference: {inp_name(i)} and "
                              f"{ref_name(i)} are missing, and task.yaml's n_input is {n}"))
    return tests, {"input", "output"}


def write(package, tests, options):
    # cmscontrib/loaders/italy_yaml.py reads these keys, then
    # input/input%d.txt and output/output%d.txt for i in range(n_input),
    # and takes check/checker as the comparator.
    cases = list(enumerate(tests))
    header = ["Made by quillbridge-export. The statement (statement/statement.pdf) is",
              "the organiser's to add, or import with cmsImportTask --no-statement.",
              "Tests and where they came from:"]
    header += [f"  input{i}.txt: {shown(t.name)}" for i, t in cases]
    conf = {"name": TASK, "title": TASK.capitalize(), "n_input": len(tests),
            "time_limit": options.time_limit, "memory_limit": options.memory_limit,
            "token_mode": "disabled", "infile": IN, "outfile": OUT}
    package.put("task.yaml", data=dump_yaml(header, conf, "task.yaml"))
    mapping = []
    for i, test in cases:
        package.put(f"input/input{i}.txt", test.inp)
        package.put(f"output/output{i}.txt", test.ref)
        mapping.append((test, f"input/input{i}.txt"))
    package.put("check/checker", options.sources.cms_binary(), executable=True)
    return mapping
