"""Hydro's problem zip, as ProblemModel.import (packages/hydrooj/src/model/
problem.ts) takes it: problem.yaml (one problem, at the top or in PID/),
testdata/ with the tests, the checker and config.yaml, which the judge
(packages/hydrojudge/src/cases.ts) reads for the cases, the limits and the
checker."""

import functools
import math
import re

from .shared import TASK, Refused, note, numbered, shown
from .pairing import Test
from .package import ZIP
from .yaml_xml import dump_yaml, load_yaml

NAME = "hydro"
MARKS = "problem.yaml or testdata/config.yaml beside testdata/"
OUTPUT = TASK + ".zip"
GRADERS = ("Hydro",)

# kattis: Hydro's checker mode that reads the exit status (42 accepted, 43
# wrong) and takes any other status, a judge fault, as System Error
# (hydrojudge/src/checkers.ts). The judge picks the compiler by the file's
# extension: .cpp is its "cc" language.
CHECKER_TYPE = "kattis"
CHECKER_FILE = "checker-kattis.cpp"


def packing(output):
    return ZIP


def check_output(output):
    if not output.lower().endswith(".zip"):
        return "Hydro imports a problem as a .zip: name an --output ending in .zip"
    return None


def claims(folder):
    if not folder.has_dir("testdata"):
        return False
    return folder.entries().get("problem.yaml") == "file" \
        or folder.child("testdata").entries().get("config.yaml") == "file"


# Hydro's judge, with no case listed, makes the cases from testdata/'s file
# names by these rules (SubtaskMatcher in packages/common/subtask.ts), the
# first rule that finds an output file for a name taking it. Each: the
# input's pattern, its output names in the order tried, the case's id and
# its subtask. Its regexps are JavaScript's: \w and \d ASCII, "." no line
# end, and $ the very end.
JS_ANY = "[^\n\r\u2028\u2029]"


def _first_outputs(m):
    stem = m[1]
    exts = [e for i in ("out", "ans") for e in (i, i.upper(), i + ".txt", i.upper() + ".TXT")]
    names = [n for e in exts for n in (f"{stem}.{e}", f"{stem}.{e}".replace("input", "output")
                                        .replace("INPUT", "OUTPUT"))]
    return names + ([f"{stem}.txt".replace("input", "output")] if "input" in stem else [])


def _number(digits):
    # JavaScript's +"digits": the nearest double, or Infinity past them.
    return float(digits)


RULES = [
    (re.compile(r"(([\w.-]*?)(?:(\d*)[-_])?(\d+))\.(in|IN|txt|TXT|in\.txt|IN\.TXT)", re.ASCII), _first_outputs,
     lambda m: _number(m[4]), lambda m: _number(m[3]) if m[3] else 1.0),
    (re.compile(r"(\D*)\.(in|IN)(\d+)", re.ASCII),
     lambda m: [n for i in (f"{m[1]}.{'ou' if m[2] == 'in' else 'OU'}{m[3]}",
                            f"{m[1]}.{'out' if m[2] == 'in' else 'OUT'}{m[3]}")
                for n in (i, i.replace("input", "output").replace("INPUT", "OUTPUT"))],
     # Hydro's id here is +"in", NaN: such cases keep the order of their names.
     lambda m: math.nan, lambda m: 1.0),
    (re.compile(r"(\D*)([0-9]+)([-_])([0-9]+)\.(in|IN)", re.ASCII),
     lambda m: [f"{m[1]}{m[2]}{m[3]}{m[4]}.{e}" for e in ("out", "ans", "OUT", "ANS")],
     lambda m: _number(m[4]), lambda m: _number(m[2])),
    (re.compile(r"(([0-9]+)[-_]" + JS_ANY + r"*)\.(in|IN)", re.ASCII),
     lambda m: [f"{m[1]}.{e}" for e in ("out", "ans", "OUT", "ANS")],
     lambda m: _number(m[2]), lambda m: 1.0),
]


def v8_sort(items, compare):
    """Array.prototype.sort as Node's V8 does it, so that a comparator
    that is not a consistent order (Hydro's, with a NaN id) gives Hydro's
    order: below 64 items V8's TimSort is one run and a binary insertion
    sort, as here; above, Python's sort, the TimSort that V8's is a port
    of."""
    def cmp(a, b):
        v = compare(a, b)
        return 0 if math.isnan(v) else v
    a = list(items)
    n = len(a)
    if n >= 64:
        return sorted(a, key=functools.cmp_to_key(lambda x, y: (cmp(x, y) > 0) - (cmp(x, y) < 0)))
    if n < 2:
        return a
    run = 2
    descending = cmp(a[1], a[0]) < 0
    while run < n:
        order = cmp(a[run], a[run - 1])
        if (order >= 0) if descending else (order < 0):
            break
        run += 1
    if descending:
        a[:run] = a[:run][::-1]
    for start in range(run, n):
        pivot, left, right = a[start], 0, start
        while left < right:
            mid = left + ((right - left) >> 1)
            if cmp(pivot, a[mid]) < 0:
                right = mid
            else:
                left = mid + 1
        a[left + 1:start + 1] = a[left:start]
        a[left] = pivot
    return a


def _js_number(run):
    """JavaScript's Number(run) for a run of digits or of no digits."""
    if run[:1] in "0123456789":
        return _number(run)
    text = run.strip()
    if not text:
        return 0.0
    return {"Infinity": math.inf, "+Infinity": math.inf, "-Infinity": -math.inf}.get(text, math.nan)


def _js_less(a, b):
    # JavaScript compares strings by UTF-16 code units.
    return a.encode("utf-16-be", "surrogatepass") < b.encode("utf-16-be", "surrogatepass")


def _sort_files_compare(a, b):
    """sortFiles' comparator (framework/utils/lib/common.ts) on names."""
    wa, wb = re.findall(r"[^0-9]+|[0-9]+", a), re.findall(r"[^0-9]+|[0-9]+", b)
    pos = 0
    while pos < len(wa) and pos < len(wb):
        v = _js_number(wa[pos]) - _js_number(wb[pos])
        if not math.isnan(v) and v != 0:
            return v
        if wa[pos] != wb[pos]:
            return -1 if _js_less(wa[pos], wb[pos]) else 1
        pos += 1
    return 1 if pos < len(wa) else -1


def cases_from_names(names):
    """The (input, output) pairs Hydro's judge makes of testdata/'s names
    (readSubtasksFromFiles, then normalizeSubtasks' sorts), in its order."""
    present = set(names)
    subtasks = {}
    # Node's readdir gives the names in strcmp order.
    for name in sorted(names, key=lambda n: n.encode("utf-8", "surrogateescape")):
        for regex, outputs, case_id, subtask in RULES:
            m = regex.fullmatch(name)
            out = next((o for o in outputs(m) if o != name and o in present), None) if m else None
            if out is not None:
                subtasks.setdefault(subtask(m), []).append((name, out, case_id(m)))
                break
    pairs = []
    for sid in sorted(subtasks):
        by_name = v8_sort(subtasks[sid], lambda x, y: _sort_files_compare(x[0], y[0]))
        pairs += [(i, o) for i, o, _ in v8_sort(by_name, lambda x, y: x[2] - y[2])]
    return pairs


def taken_by_a_rule(name):
    return any(regex.fullmatch(name) for regex, _, _, _ in RULES)


def config_files(config):
    """The names of testdata/'s files the config names besides the cases."""
    names = set()
    for key in ("checker", "interactor", "manager", "validator"):
        value = config.get(key)
        value = value.get("file") if isinstance(value, dict) else value
        if isinstance(value, str):
            names.add(value)
    for key in ("judge_extra_files", "user_extra_files"):
        if isinstance(config.get(key), list):
            names.update(n for n in config[key] if isinstance(n, str))
    return names


def cases(config, where):
    """The (input, output) file names the config lists (its cases, or,
    where it has none, each subtask's), or None where they list no case."""
    lists = []
    # Hydro's judge makes `cases` the only subtask, whatever `subtasks` says.
    subtasks = [] if config.get("cases") else config.get("subtasks") or []
    if config.get("cases"):
        lists.append(config["cases"])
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
    # With no case in any list, the judge makes them from the file names.
    return pairs or None


# The folders whose files ProblemModel.import stores as the test data, a
# subfolder's files one level down (testdata/input/1.in as 1.in); then
# each folder of data/, and each output validator's files.
STORED = ("testdata", "attachments", "generators", "include")
# The folders whose files it also names in config.yaml (the extra files;
# an output validator's as the checker or the interactor).
EXTRA = ("attachments", "include")


def imported(folder):
    """{name: Source}: the test data as Hydro's import stores it from the
    problem folder, every name at its top. Two files it stores under one
    name are refused: it keeps whichever it copies last, by the order its
    file system lists them."""
    stored = {}

    def put(name, source):
        if name in stored:
            raise Refused(f"{stored[name].name} and {source.name}: Hydro's import stores both as the test data's "
                          f"{shown(name)} and keeps one only, whichever it copies last: rename one")
        stored[name] = source

    def level(sub, nested, skip=()):
        for name, kind in sorted(sub.entries().items()):
            if kind == "file" and name not in skip:
                put(name, sub.file(name))
            elif kind == "dir" and nested:
                level(sub.child(name), False)
            elif kind == "dir":
                raise Refused(f"{sub.shown_path(name)}: a folder two levels down, which Hydro's import cannot "
                              "store as test data (its import of the problem stops there)")
    top = folder.entries()
    for name in STORED:
        if top.get(name) == "dir":
            level(folder.child(name), True)
    for name, skip in (("data", ()), ("output_validators", ("testlib.h",))):
        if top.get(name) == "dir":
            for sub, kind in sorted(folder.child(name).entries().items()):
                if kind == "dir":
                    level(folder.child(name).child(sub), False, skip)
    return stored


def read(folder):
    data = folder.child("testdata")
    if not folder.finder.enter(data):
        return [], {"testdata"}
    if folder.entries().get("problem.yaml") == "file":
        # A problem folder: what the judge reads is what the import stores.
        stored = imported(folder)
        entries = {name: "file" for name in stored}
        extra = {n for sub in EXTRA if folder.has_dir(sub)
                 for n, kind in folder.child(sub).entries().items() if kind == "file"}
        if folder.has_dir("output_validators"):
            validators = folder.child("output_validators")
            extra |= {n for v in validators.subfolders() for n in validators.child(v).entries()}
        owned = set(STORED) | {"data", "output_validators"}
    else:
        stored, entries, extra, owned = None, data.entries(), set(), {"testdata"}
    config, where, config_name = {}, data.shown_path("config.yaml"), "config.yaml"
    for name in ("config.yaml", "config.yml"):
        if entries.get(name) == "file":
            config_file = stored[name] if stored is not None else data.file(name)
            where, config_name = config_file.name, name
            config = load_yaml(config_file)
            if config is None:
                config = {}
            if not isinstance(config, dict):
                raise Refused(f"{where}: not a mapping of keys")
            if config.get("type", "default") != "default":
                raise Refused(f"{where}: a problem of type {shown(str(config['type']))}, not a default one "
                              "that a checker grades")
            break
    pairs = cases(config, where)
    listed = pairs is not None
    kinds = dict(entries)
    if not listed and stored is None:
        # The judge's names are testdata/'s and, as input/NAME and
        # output/NAME, those of its input/ and output/ (collectFiles).
        for sub in ("input", "output"):
            if entries.get(sub) == "dir" and folder.finder.enter(data.child(sub)):
                kinds.update((f"{sub}/{n}", kind) for n, kind in data.child(sub).entries().items())
    if not listed:
        pairs = cases_from_names(list(kinds))
    files = [n for n, kind in kinds.items() if kind == "file"]

    def source(name):
        if stored is not None:
            return stored.get(name) or data.file(name)
        sub, _, base = name.rpartition("/")
        return (data.child(sub) if sub else data).file(base)
    used = {n for pair in pairs for n in pair}
    if listed:
        # Only what the judge would take as an input is named: the checker
        # and the like are files of testdata/ too.
        left = [n for n in files if n not in used and taken_by_a_rule(n)]
        why = f"not listed in {config_name}"
    else:
        kept = used | config_files(config) | extra | {"config.yaml", "config.yml", "config.ini"}
        left = [n for n in files if n not in kept]
        why = "Hydro's judge makes no case of it, by its file name rules"
    for name in sorted(left, key=lambda n: n.encode("utf-8", "surrogateescape")):
        note(f"{source(name).name}: not graded: {why}")
    tests = []
    for inp, out in pairs:
        i, o = source(inp), source(out)
        missing = None
        if kinds.get(inp) != "file":
            missing = f"no input: {i.name} is missing, and {where} lists it"
        elif kinds.get(out) != "file":
            missing = f"no reference: {o.name} is missing, and {where} lists it" if config.get("cases") \
                or config.get("subtasks") else f"no reference: {o.name} is missing"
        tests.append(Test(i.name, i, o, missing))
    return tests, owned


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
