"""Hydro's problem zip, as ProblemModel.import (packages/hydrooj/src/model/
problem.ts) takes it: problem.yaml (one problem, at the top or in PID/),
testdata/ with the tests, the checker and config.yaml, which the judge
(packages/hydrojudge/src/cases.ts) reads for the cases, the limits and the
checker."""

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
    """Array.prototype.sort as Node's V8 (7.0 and later) does it: its
    TimSort (third_party/v8/builtins/array-sort.tq), step for step, so that
    a comparator that is no consistent order (Hydro's, with a NaN id) gives
    Hydro's order. A NaN from the comparator is 0, as V8 makes it."""
    return _TimSort(items, compare).a


MIN_GALLOP = 7


class _TimSort:
    def __init__(self, items, compare):
        self.a = list(items)
        self.compare = compare
        self.min_gallop = MIN_GALLOP
        self.runs = []  # [base, length]
        n = len(self.a)
        if n < 2:
            return
        low, remaining = 0, n
        min_run = _min_run_length(n)
        while remaining:
            run = self.count_and_make_run(low, low + remaining)
            if run < min_run:
                forced = min(min_run, remaining)
                self.binary_insertion_sort(low, low + run, low + forced)
                run = forced
            self.runs.append([low, run])
            self.merge_collapse()
            low += run
            remaining -= run
        while len(self.runs) > 1:
            i = len(self.runs) - 2
            if i > 0 and self.runs[i - 1][1] < self.runs[i + 1][1]:
                i -= 1
            self.merge_at(i)

    def cmp(self, x, y):
        v = self.compare(x, y)
        return 0 if math.isnan(v) else v

    def binary_insertion_sort(self, low, start, high):
        a = self.a
        if start == low:
            start += 1
        for start in range(start, high):
            pivot, left, right = a[start], low, start
            while left < right:
                mid = left + ((right - left) >> 1)
                if self.cmp(pivot, a[mid]) < 0:
                    right = mid
                else:
                    left = mid + 1
            a[left + 1:start + 1] = a[left:start]
            a[left] = pivot

    def count_and_make_run(self, low, high):
        a = self.a
        if low + 1 == high:
            return 1
        descending = self.cmp(a[low + 1], a[low]) < 0
        run = 2
        for i in range(low + 2, high):
            order = self.cmp(a[i], a[i - 1])
            if (order >= 0) if descending else (order < 0):
                break
            run += 1
        if descending:
            a[low:low + run] = a[low:low + run][::-1]
        return run

    def merge_collapse(self):
        runs = self.runs

        def established(n):
            return n < 2 or runs[n - 2][1] > runs[n - 1][1] + runs[n][1]
        while len(runs) > 1:
            n = len(runs) - 2
            if not established(n + 1) or not established(n):
                if runs[n - 1][1] < runs[n + 1][1]:
                    n -= 1
                self.merge_at(n)
            elif runs[n][1] <= runs[n + 1][1]:
                self.merge_at(n)
            else:
                break

    def merge_at(self, i):
        runs, a = self.runs, self.a
        base_a, len_a = runs[i]
        base_b, len_b = runs[i + 1]
        runs[i][1] = len_a + len_b
        del runs[i + 1]
        k = self.gallop_right(a, a[base_b], base_a, len_a, 0)
        base_a += k
        len_a -= k
        if len_a == 0:
            return
        len_b = self.gallop_left(a, a[base_a + len_a - 1], base_b, len_b, len_b - 1)
        if len_b == 0:
            return
        if len_a <= len_b:
            self.merge_low(base_a, len_a, base_b, len_b)
        else:
            self.merge_high(base_a, len_a, base_b, len_b)

    def gallop_left(self, arr, key, base, length, hint):
        """Where key goes in arr[base:base + length], left of its equals."""
        return self.gallop(lambda i: self.cmp(arr[i], key) < 0, base, length, hint)

    def gallop_right(self, arr, key, base, length, hint):
        """Where key goes in arr[base:base + length], right of its equals."""
        return self.gallop(lambda i: self.cmp(key, arr[i]) >= 0, base, length, hint)

    @staticmethod
    def gallop(before, base, length, hint):
        # V8's GallopLeft and GallopRight are this search, each with its own
        # comparison (`before`: the element at i goes before the key), made
        # in the same order: from the hint by 1, 3, 7... then a binary search.
        last, offset = 0, 1
        if before(base + hint):
            most = length - hint
            while offset < most and before(base + hint + offset):
                last, offset = offset, (offset << 1) + 1
            offset = min(offset, most)
            last, offset = last + hint, offset + hint
        else:
            most = hint + 1
            while offset < most and not before(base + hint - offset):
                last, offset = offset, (offset << 1) + 1
            offset = min(offset, most)
            last, offset = hint - offset, hint - last
        last += 1
        while last < offset:
            m = last + ((offset - last) >> 1)
            if before(base + m):
                last = m + 1
            else:
                offset = m
        return offset

    def merge_low(self, base_a, len_a, base_b, len_b):
        a = self.a
        temp = a[base_a:base_a + len_a]
        dest, ct, cb = base_a, 0, base_b
        a[dest] = a[cb]
        dest, cb, len_b = dest + 1, cb + 1, len_b - 1
        copy_b = False
        if len_b == 0:
            pass
        elif len_a == 1:
            copy_b = True
        else:
            copy_b = self._merge_low_loop(temp, dest, ct, cb, len_a, len_b)
            dest, ct, cb, len_a, len_b = self.state
        if copy_b:
            a[dest:dest + len_b] = a[cb:cb + len_b]
            a[dest + len_b] = temp[ct]
        elif len_a > 0:
            a[dest:dest + len_a] = temp[ct:ct + len_a]

    def _merge_low_loop(self, temp, dest, ct, cb, len_a, len_b):
        # True: the rest of B, then A's last; False: the rest of A.
        a = self.a
        min_gallop = self.min_gallop
        while True:
            wins_a = wins_b = 0
            while True:
                if self.cmp(a[cb], temp[ct]) < 0:
                    a[dest] = a[cb]
                    dest, cb, len_b = dest + 1, cb + 1, len_b - 1
                    wins_b, wins_a = wins_b + 1, 0
                    if len_b == 0:
                        self.state = dest, ct, cb, len_a, len_b
                        return False
                    if wins_b >= min_gallop:
                        break
                else:
                    a[dest] = temp[ct]
                    dest, ct, len_a = dest + 1, ct + 1, len_a - 1
                    wins_a, wins_b = wins_a + 1, 0
                    if len_a == 1:
                        self.state = dest, ct, cb, len_a, len_b
                        return True
                    if wins_a >= min_gallop:
                        break
            min_gallop += 1
            first = True
            while wins_a >= MIN_GALLOP or wins_b >= MIN_GALLOP or first:
                first = False
                min_gallop = max(1, min_gallop - 1)
                self.min_gallop = min_gallop
                wins_a = self.gallop_right(temp, a[cb], ct, len_a, 0)
                if wins_a > 0:
                    a[dest:dest + wins_a] = temp[ct:ct + wins_a]
                    dest, ct, len_a = dest + wins_a, ct + wins_a, len_a - wins_a
                    if len_a == 1:
                        self.state = dest, ct, cb, len_a, len_b
                        return True
                    if len_a == 0:
                        self.state = dest, ct, cb, len_a, len_b
                        return False
                a[dest] = a[cb]
                dest, cb, len_b = dest + 1, cb + 1, len_b - 1
                if len_b == 0:
                    self.state = dest, ct, cb, len_a, len_b
                    return False
                wins_b = self.gallop_left(a, temp[ct], cb, len_b, 0)
                if wins_b > 0:
                    a[dest:dest + wins_b] = a[cb:cb + wins_b]
                    dest, cb, len_b = dest + wins_b, cb + wins_b, len_b - wins_b
                    if len_b == 0:
                        self.state = dest, ct, cb, len_a, len_b
                        return False
                a[dest] = temp[ct]
                dest, ct, len_a = dest + 1, ct + 1, len_a - 1
                if len_a == 1:
                    self.state = dest, ct, cb, len_a, len_b
                    return True
            min_gallop += 1
            self.min_gallop = min_gallop

    def merge_high(self, base_a, len_a, base_b, len_b):
        a = self.a
        temp = a[base_b:base_b + len_b]
        dest, ct, ca = base_b + len_b - 1, len_b - 1, base_a + len_a - 1
        a[dest] = a[ca]
        dest, ca, len_a = dest - 1, ca - 1, len_a - 1
        if len_a == 0:
            copy_a = False
        elif len_b == 1:
            copy_a = True
        else:
            copy_a = self._merge_high_loop(temp, dest, ct, ca, len_a, len_b, base_a)
            dest, ct, ca, len_a, len_b = self.state
        if copy_a:
            dest, ca = dest - len_a, ca - len_a
            a[dest + 1:dest + 1 + len_a] = a[ca + 1:ca + 1 + len_a]
            a[dest] = temp[ct]
        elif len_b > 0:
            a[dest - (len_b - 1):dest + 1] = temp[:len_b]

    def _merge_high_loop(self, temp, dest, ct, ca, len_a, len_b, base_a):
        # True: the rest of A, then B's first; False: the rest of B.
        a = self.a
        min_gallop = self.min_gallop
        while True:
            wins_a = wins_b = 0
            while True:
                if self.cmp(temp[ct], a[ca]) < 0:
                    a[dest] = a[ca]
                    dest, ca, len_a = dest - 1, ca - 1, len_a - 1
                    wins_a, wins_b = wins_a + 1, 0
                    if len_a == 0:
                        self.state = dest, ct, ca, len_a, len_b
                        return False
                    if wins_a >= min_gallop:
                        break
                else:
                    a[dest] = temp[ct]
                    dest, ct, len_b = dest - 1, ct - 1, len_b - 1
                    wins_b, wins_a = wins_b + 1, 0
                    if len_b == 1:
                        self.state = dest, ct, ca, len_a, len_b
                        return True
                    if wins_b >= min_gallop:
                        break
            min_gallop += 1
            first = True
            while wins_a >= MIN_GALLOP or wins_b >= MIN_GALLOP or first:
                first = False
                min_gallop = max(1, min_gallop - 1)
                self.min_gallop = min_gallop
                k = self.gallop_right(a, temp[ct], base_a, len_a, len_a - 1)
                wins_a = len_a - k
                if wins_a > 0:
                    dest, ca = dest - wins_a, ca - wins_a
                    a[dest + 1:dest + 1 + wins_a] = a[ca + 1:ca + 1 + wins_a]
                    len_a -= wins_a
                    if len_a == 0:
                        self.state = dest, ct, ca, len_a, len_b
                        return False
                a[dest] = temp[ct]
                dest, ct, len_b = dest - 1, ct - 1, len_b - 1
                if len_b == 1:
                    self.state = dest, ct, ca, len_a, len_b
                    return True
                k = self.gallop_left(temp, a[ca], 0, len_b, len_b - 1)
                wins_b = len_b - k
                if wins_b > 0:
                    dest, ct = dest - wins_b, ct - wins_b
                    a[dest + 1:dest + 1 + wins_b] = temp[ct + 1:ct + 1 + wins_b]
                    len_b -= wins_b
                    if len_b == 1:
                        self.state = dest, ct, ca, len_a, len_b
                        return True
                    if len_b == 0:
                        self.state = dest, ct, ca, len_a, len_b
                        return False
                a[dest] = a[ca]
                dest, ca, len_a = dest - 1, ca - 1, len_a - 1
                if len_a == 0:
                    self.state = dest, ct, ca, len_a, len_b
                    return False
            min_gallop += 1
            self.min_gallop = min_gallop


def _min_run_length(n):
    r = 0
    while n >= 64:
        r |= n & 1
        n >>= 1
    return n + r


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


# What Hydro's judge takes of a problem by default (isValidConfig in
# hydrojudge/src/cases.ts, its settings testcases_max and total_time_limit):
# past either, it refuses every submission. And the largest upload its
# server takes by default (server.upload), which the zip, holding the
# tests as they are, must fit.
MAX_CASES = 100
MAX_TOTAL_SECONDS = 60
MAX_UPLOAD_MIB = 256


def judge_notes(cases, seconds, size):
    """The lines that say where a set passes what Hydro takes."""
    # The judge keeps a case's limit in whole milliseconds (parseTimeMS).
    total_ms = cases * math.floor(round(seconds * 1000, 3))
    notes = []
    if cases > MAX_CASES:
        notes.append(f"note: {cases} cases, and Hydro's judge refuses a problem of more than {MAX_CASES} by default "
                     "(\"Too many testcases\"): raise its testcases_max setting before the contest")
    if total_ms > MAX_TOTAL_SECONDS * 1000:
        notes.append(f"note: {cases} cases of {milliseconds(seconds)} are {total_ms / 1000:g} s in all, and Hydro's "
                     f"judge refuses a problem of more than {MAX_TOTAL_SECONDS} s by default (\"Total time limit "
                     f"longer than {MAX_TOTAL_SECONDS}s\"): raise its total_time_limit setting before the contest")
    if size > MAX_UPLOAD_MIB * 2**20:
        notes.append(f"note: the tests are {size} bytes, and Hydro's server takes an upload of at most "
                     f"{MAX_UPLOAD_MIB} MiB by default: raise its server.upload setting before the import")
    return notes


def milliseconds(seconds):
    ms = round(seconds * 1000, 3)
    return f"{int(ms)}ms" if ms == int(ms) else f"{ms}ms"


def write(package, tests, options):
    # The limits go in config.yaml only: with them in problem.yaml too,
    # Hydro's import writes config.yaml again, the limits as float strings.
    mapping = [(t, f"testdata/{n}") for t, n in numbered(tests, 1)]
    size = sum(s.size() for t in tests for s in (t.inp, t.ref))
    for line in judge_notes(len(mapping), options.time_limit, size):
        note(line)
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
