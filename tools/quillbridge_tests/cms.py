"""CMS's Italian task format (cmscontrib/loaders/italy_yaml.py): task.yaml,
input/inputN.txt with output/outputN.txt for N in range(n_input), and the
comparator check/checker."""

import re

from .shared import IN, OUT, TASK, Refused, note, shown, small
from .pairing import Test
from .package import FOLDER
from .yaml_xml import dump_yaml, load_yaml, read_whole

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
    # input/ and output/ beside a data.yml are SYZOJ's, which may name them.
    entries = folder.entries()
    return "task.yaml" in entries or folder.has_dir("input") and folder.has_dir("output") \
        and entries.get("data.yml") != "file"


def n_input(folder):
    """The number of tests CMS's loader grades, as get_task counts them,
    and what says so (None, None without a task.yaml): task.yaml's n_input
    where score_type and score_type_parameters are given too; else gen/GEN's
    count, which n_input, where given, must equal; else n_input."""
    if folder.entries().get("task.yaml") is None:
        return None, None
    where = folder.shown_path("task.yaml")
    conf = load_yaml(folder.file("task.yaml"))
    if not isinstance(conf, dict):
        raise Refused(f"{where}: not a mapping of keys")
    given = "n_input" in conf and checked_count(conf["n_input"], where)
    if "n_input" in conf and "score_type" in conf and "score_type_parameters" in conf:
        return given, f"task.yaml's n_input is {given}"
    gen = folder.child("gen").file("GEN") if folder.has_dir("gen") else None
    if gen is not None and gen.regular():
        n = gen_count(gen)
        if "n_input" in conf and given != n:
            raise Refused(f"{where}: n_input is {given}, but {gen.name} makes {n} tests, and CMS refuses a task "
                          "whose two counts differ")
        return checked_count(n, gen.name), f"{gen.name} makes {n} tests"
    if "n_input" not in conf:
        raise Refused(f"{where}: no n_input, and no gen/GEN to count the tests from, so CMS cannot know "
                      "how many tests it grades")
    return given, f"task.yaml's n_input is {given}"


def checked_count(n, where):
    if isinstance(n, str) and re.fullmatch(r"\s*[+-]?[0-9]+\s*", n):
        if not small(n, len(str(MAX_TESTS))):
            raise Refused(f"{where}: n_input is a number of {len(n.strip())} digits, more tests than this reads "
                          f"({MAX_TESTS})")
        n = int(n)
    if isinstance(n, bool) or not isinstance(n, int) or n < 0:
        raise Refused(f"{where}: n_input is {shown(repr(n))}, not a count of tests")
    if n > MAX_TESTS:
        raise Refused(f"{where}: n_input is {n}, more tests than this reads ({MAX_TESTS})")
    return n


def gen_count(gen):
    """gen/GEN's count of tests, by the loader's rule: a line's text before
    its first # is a test's generator arguments, a comment "COPY: FILE" a
    test copied, a comment "ST: POINTS" the start of a subtask, whose
    points must make 100."""
    data = read_whole(gen)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise Refused(f"{gen.name}: not a readable UTF-8 text file, so CMS cannot read it")
    tests, points, subtasks = 0, None, []
    for number, line in enumerate(text.replace("\r\n", "\n").replace("\r", "\n").split("\n"), start=1):
        test, hash_, comment = line.strip().partition("#")
        if not hash_:
            tests += bool(test)
            continue
        test, comment = test.strip(), comment.strip()
        flags = [bool(test), comment.startswith("COPY:"), comment.startswith("ST:")]
        if sum(flags) > 1:
            raise Refused(f"{gen.name}: line {number} holds a test and a command, which CMS refuses")
        tests += flags[0] or flags[1]
        if flags[2]:
            if points is None and tests:
                raise Refused(f"{gen.name}: line {number}: a test comes before the first #ST:, which CMS refuses")
            if points is not None:
                subtasks.append((points, tests))
            tests = 0
            try:
                points = int(comment[3:].strip())
            except ValueError:
                raise Refused(f"{gen.name}: line {number}: #ST: gives no whole number of points")
    if points is None:
        return tests
    subtasks.append((points, tests))
    if sum(p for p, _ in subtasks) != 100:
        raise Refused(f"{gen.name}: its subtasks' points (#ST:) make {sum(p for p, _ in subtasks)}, not the "
                      "100 CMS needs")
    return sum(t for _, t in subtasks)


def read(folder):
    n, counted_by = n_input(folder)
    found = {}
    for side, sub in enumerate(("input", "output")):
        if not folder.has_dir(sub):
            continue
        for name, kind in folder.child(sub).entries().items():
            # Only the names CMS opens ("input%d.txt" % i): input01.txt is none.
            m = re.fullmatch(sub + r"(0|[1-9][0-9]*)\.txt", name)
            if m and kind != "dir" and small(m.group(1), len(str(MAX_TESTS))):
                found.setdefault(int(m.group(1)), [None, None])[side] = folder.child(sub).file(name)
            elif m and kind != "dir":
                note(f"{folder.child(sub).file(name).name}: not graded: its number is past the {MAX_TESTS} tests "
                     "this reads")
    inp_name = lambda i: folder.shown_path("input", f"input{i}.txt")
    ref_name = lambda i: folder.shown_path("output", f"output{i}.txt")
    if n and not folder.has_dir("input") and not folder.has_dir("output"):
        # CMS's import stops at the first file it cannot open.
        raise Refused(f"{folder.name}: no input/ or output/ folder: its {n} tests are not made yet (cmsMake, "
                      "or task-maker, makes them from gen/GEN)")
    tests = []
    for i in sorted(set(found) | set(range(n or 0))):
        inp, ref = found.get(i, (None, None))
        if n is not None and i >= n:
            note(f"{(inp or ref).name}: not graded: {counted_by}")
        elif inp and ref:
            tests.append(Test(inp.name, inp, ref))
        elif inp:
            tests.append(Test(inp.name, inp, None, f"no reference: {ref_name(i)} is missing"))
        elif ref:
            tests.append(Test(ref.name, None, ref, f"no input: {inp_name(i)} is missing"))
        else:
            tests.append(Test(inp_name(i), None, None, f"no input and no reference: {inp_name(i)} and "
                              f"{ref_name(i)} are missing, and {counted_by}"))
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
