"""Hydro's problem zip, as ProblemModel.import (packages/hydrooj/src/model/
problem.ts) takes it: problem.yaml (one problem, at the top or in PID/),
testdata/ with the tests, the checker and config.yaml, which the judge
(packages/hydrojudge/src/cases.ts) reads for the cases, the limits and the
checker."""

from .core import TASK, Refused, Test, dump_yaml, load_yaml, natural, shown
from .legacy import numbered

NAME = "hydro"
MARKS = "problem.yaml or testdata/config.yaml beside testdata/"
OUTPUT = TASK + ".zip"

# kattis: Hydro's checker mode that reads the exit status (42 accepted, 43
# wrong) and takes any other status, a judge fault, as System Error
# (hydrojudge/src/checkers.ts). The judge picks the compiler by the file's
# extension: .cpp is its "cc" language.
CHECKER_TYPE = "kattis"
CHECKER_FILE = "checker-kattis.cpp"


def zipped(output):
    return True


def check_output(output):
    if not output.lower().endswith(".zip"):
        return "Hydro imports a problem as a .zip: name an --output ending in .zip"
    return None


def claims(folder):
    if not folder.has_dir("testdata"):
        return False
    return folder.entries().get("problem.yaml") == "file" \
        or folder.child("testdata").entries().get("config.yaml") == "file"


def cases(config, where):
    """The (input, output) file names the config lists (cases, then each
    subtask's), or None where it lists none."""
    lists = []
    if config.get("cases"):
        lists.append(config["cases"])
    subtasks = config.get("subtasks") or []
    if not isinstance(subtasks, list):
        raise Refused(f"{where}: subtasks is not a list")
    for subtask in subtasks:
        if not isinstance(subtask, dict) or not isinstance(subtask.get("cases"), list):
            raise Refused(f"{where}: a subtask without a list of cases")
        lists.append(subtask["cases"])
    if not lists:
        return None
    pairs = []
    for listed in lists:
        if not isinstance(listed, list):
            raise Refused(f"{where}: cases is not a list")
        for case in listed:
            names = [case.get(k) if isinstance(case, dict) else None for k in ("input", "output")]
            if not all(isinstance(n, str) and n for n in names):
                raise Refused(f"{where}: a case without an input and an output file name")
            for n in names:
                # The judge takes a case's file from testdata/ itself.
                if "/" in n or "\\" in n or n in (".", ".."):
                    raise Refused(f"{where}: a case names {shown(n)}, which is no file of testdata/")
            pairs.append(tuple(names))
    return pairs


def read(folder):
    data = folder.child("testdata")
    if not folder.finder.enter(data):
        return [], {"testdata"}
    entries = data.entries()
    config, where = {}, data.shown_path("config.yaml")
    for name in ("config.yaml", "config.yml"):
        if entries.get(name) == "file":
            where = data.shown_path(name)
            config = load_yaml(data.file(name))
            if config is None:
                config = {}
            if not isinstance(config, dict):
                raise Refused(f"{where}: not a mapping of keys")
            if config.get("type", "default") != "default":
                raise Refused(f"{where}: a problem of type {shown(str(config['type']))}, not a default one "
                              "that a checker grades")
            break
    pairs = cases(config, where)
    if pairs is None:
        # Without cases listed, the judge pairs NAME.in with NAME.out, or
        # NAME.ans (readSubtasksFromFiles), in natural order.
        pairs = []
        for name in sorted(entries, key=natural):
            if entries[name] == "file" and name.endswith(".in"):
                stem = name[:-3]
                out = stem + ".ans" if entries.get(stem + ".out") != "file" \
                    and entries.get(stem + ".ans") == "file" else stem + ".out"
                pairs.append((name, out))
    tests = []
    for inp, out in pairs:
        i, o = data.file(inp), data.file(out)
        missing = None
        if entries.get(inp) != "file":
            missing = f"no input: {i.name} is missing, and {where} lists it"
        elif entries.get(out) != "file":
            missing = f"no reference: {o.name} is missing, and {where} lists it" if config.get("cases") \
                or config.get("subtasks") else f"no reference: {o.name} is missing"
        tests.append(Test(i.name, i, o, missing))
    return tests, {"testdata"}


def milliseconds(seconds):
    ms = round(seconds * 1000, 3)
    return f"{int(ms)}ms" if ms == int(ms) else f"{ms}ms"


def write(package, tests, options):
    # The limits go in config.yaml only: with them in problem.yaml too,
    # Hydro's import writes config.yaml again, the limits as float strings.
    mapping = [(t, f"testdata/{n}") for t, n in numbered(tests, 1)]
    header = ["Made by quillbridge-export. Tests and where they came from:"]
    header += [f"  {name[len('testdata/'):]}.in: {shown(t.name)}" for t, name in mapping]
    config = {
        "type": "default",
        "time": milliseconds(options.time_limit),
        "memory": f"{options.memory_limit}m",
        "checker_type": CHECKER_TYPE,
        "checker": CHECKER_FILE,
        "cases": [{"input": f"{n[len('testdata/'):]}.in", "output": f"{n[len('testdata/'):]}.out"}
                  for _, n in mapping],
    }
    package.put("problem.yaml", data=dump_yaml([], {"title": TASK.capitalize(), "tag": []}, "problem.yaml"))
    for test, name in mapping:
        package.put(name + ".in", test.inp)
        package.put(name + ".out", test.ref)
    package.put("testdata/config.yaml", data=dump_yaml(header, config, "testdata/config.yaml"))
    package.put("testdata/" + CHECKER_FILE, options.sources.single("checker-kattis.cpp"))
    return mapping
