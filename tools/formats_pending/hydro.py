"""Hydro's problem zip, as ProblemModel.import (packages/hydrooj/src/model/
problem.ts) takes it: problem.yaml at the top (one problem), testdata/
with the tests, the checker and config.yaml, which the judge
(packages/hydrojudge/src/cases.ts) reads for the cases, the limits and the
checker."""

import yaml

from .common import LayoutError, Tree, natural, read_pair, width, write_zip

NAME = "hydro"

# kattis: Hydro's checker mode that reads the exit status (42 accepted,
# 43 wrong) and takes any other status, a judge fault, as System Error
# (hydrojudge/src/checkers.ts). The judge picks the compiler by the file's
# extension: .cpp is the "cc" language.
CHECKER_TYPE = "kattis"
CHECKER_FILE = "checker-kattis.cpp"


def milliseconds(seconds):
    ms = round(seconds * 1000, 3)
    return f"{int(ms)}ms" if ms == int(ms) else f"{ms}ms"


def write(dest, tests, opts):
    n = width(len(tests))
    entries, cases = {}, []
    for i, test in enumerate(tests, start=1):
        stem = str(i).zfill(n)
        entries[f"testdata/{stem}.in"] = test.input
        entries[f"testdata/{stem}.out"] = test.answer
        cases.append({"input": f"{stem}.in", "output": f"{stem}.out"})
    config = {"type": "default"}
    if opts.time_limit is not None:
        config["time"] = milliseconds(opts.time_limit)
    if opts.memory_limit is not None:
        config["memory"] = f"{opts.memory_limit}m"
    config.update({"checker_type": CHECKER_TYPE, "checker": CHECKER_FILE, "cases": cases})
    header = "# Made by quillbridge-export. Tests and where they came from:\n" + "".join(
        f"#   {c['input']}: {_comment(t.name)}\n" for c, t in zip(cases, tests))
    entries["testdata/config.yaml"] = (header + yaml.safe_dump(config, sort_keys=False)).encode()
    entries[f"testdata/{CHECKER_FILE}"] = opts.checker_source
    problem = {"title": opts.title, "tag": []}
    entries["problem.yaml"] = yaml.safe_dump(problem, sort_keys=False, allow_unicode=True).encode()
    write_zip(dest, entries)


def _comment(name):
    return "".join(c if c.isprintable() else "?" for c in name)


def _top(tree):
    """The folder of the one problem: the top, or Hydro's export's PID/."""
    if tree.has("problem.yaml"):
        return ""
    tops = sorted({n.split("/")[0] for n in tree.names() if n.count("/") == 1 and n.endswith("/problem.yaml")})
    if len(tops) == 1:
        return tops[0] + "/"
    if not tops:
        raise LayoutError(f"{tree.path}: no problem.yaml, so not a Hydro problem")
    raise LayoutError(f"{tree.path}: {len(tops)} problems ({', '.join(tops)}); a test set is one problem")


def _cases(config, where):
    """The (input, output) names the config lists, or None if it lists none."""
    lists = []
    if config.get("cases"):
        lists.append(config["cases"])
    for subtask in config.get("subtasks") or []:
        if not isinstance(subtask, dict) or not isinstance(subtask.get("cases"), list):
            raise LayoutError(f"{where}: a subtask without a list of cases")
        lists.append(subtask["cases"])
    if not lists:
        return None
    pairs = []
    for cases in lists:
        if not isinstance(cases, list):
            raise LayoutError(f"{where}: cases is not a list")
        for case in cases:
            if not isinstance(case, dict) or not isinstance(case.get("input"), str) \
                    or not isinstance(case.get("output"), str):
                raise LayoutError(f"{where}: a case without an input and an output file name")
            pairs.append((case["input"], case["output"]))
    return pairs


def read(path):
    tree = Tree(path)
    try:
        top = _top(tree)
        data = top + "testdata/"
        config = {}
        for name in ("config.yaml", "config.yml"):
            if tree.has(data + name):
                where = tree.show(data + name)
                try:
                    config = yaml.safe_load(tree.text(data + name)) or {}
                except yaml.YAMLError as e:
                    raise LayoutError(f"{where}: not YAML: {' '.join(str(e).split())}") from None
                if not isinstance(config, dict):
                    raise LayoutError(f"{where}: not a mapping of keys")
                if config.get("type", "default") != "default":
                    raise LayoutError(f"{where}: a problem of type {config['type']}, not default")
                break
        pairs = _cases(config, tree.show(data + "config.yaml"))
        if pairs is None:
            pairs = _by_name(tree, data)
        tests, faults = [], []
        for inp, out in pairs:
            # Hydro keeps testdata/ flat: a case names a file there.
            read_pair(tree, inp, data + inp, data + out, tests, faults)
        if not tests and not faults:
            raise LayoutError(f"{tree.show(data)}: no test")
        return tests, faults
    finally:
        tree.close()


def _by_name(tree, data):
    """Without cases listed, the judge pairs NAME.in with NAME.out or
    NAME.ans (readSubtasksFromFiles) in natural order."""
    pairs = []
    for name in sorted(tree.names(), key=natural):
        if name.startswith(data) and name.endswith(".in") and "/" not in name[len(data):]:
            stem = name[len(data):-3]
            out = stem + (".ans" if tree.has(data + stem + ".ans") and not tree.has(data + stem + ".out") else ".out")
            pairs.append((stem + ".in", out))
    return pairs

