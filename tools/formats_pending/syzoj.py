"""SYZOJ's test data zip, as judge-v3 reads its unpacked folder
(src/daemon/testData.ts, readRulesFile): data.yml with the cases, their
input and output file names ("#" stands for the case) and the special
judge, which judge-v3 compiles from its source by its language."""

import yaml

from .common import LayoutError, Tree, natural, read_pair, width, write_zip

NAME = "syzoj"

# The name judge-v3 also finds without data.yml (spj_LANGUAGE.EXT), and
# the language whose compiler it runs at -std=c++17 (src/languages/cpp17.ts).
SPJ_LANGUAGE = "cpp17"
SPJ_FILE = "spj_cpp17.cpp"
SCORINGS = ("sum", "mul", "min")


def write(dest, tests, opts):
    n = width(len(tests))
    entries, cases = {}, []
    for i, test in enumerate(tests, start=1):
        stem = str(i).zfill(n)
        entries[f"{stem}.in"] = test.input
        entries[f"{stem}.ans"] = test.answer
        cases.append(stem)
    # The limits are no part of the test data: SYZOJ keeps them in the
    # problem's own settings.
    data = {
        "subtasks": [{"score": 100, "type": "sum", "cases": cases}],
        "inputFile": "#.in",
        "outputFile": "#.ans",
        "specialJudge": {"language": SPJ_LANGUAGE, "fileName": SPJ_FILE},
    }
    header = "# Made by quillbridge-export. Tests and where they came from:\n" + "".join(
        f"#   {c}: {''.join(ch if ch.isprintable() else '?' for ch in t.name)}\n" for c, t in zip(cases, tests))
    entries["data.yml"] = (header + yaml.safe_dump(data, sort_keys=False)).encode()
    entries[SPJ_FILE] = opts.checker_source
    write_zip(dest, entries)


def _pattern(data, key, where, needed):
    value = data.get(key)
    if value is None or value == "-":
        if needed:
            raise LayoutError(f"{where}: no {key}, so the tests' files are not named")
        return None
    if not isinstance(value, str) or "#" not in value:
        raise LayoutError(f"{where}: {key} is not a file name with # for the case")
    return value


def _member(pattern, case):
    # judge-v3 replaces the first # and drops ".." (filterPath); a name
    # that would differ after that is not the file it seems to be.
    name = pattern.replace("#", str(case), 1)
    if ".." in name or name.startswith("/"):
        raise LayoutError(f"the case {case} names {name}, outside the test data")
    return name


def read(path):
    tree = Tree(path)
    try:
        if not tree.has("data.yml"):
            return _without_rules(tree)
        where = tree.show("data.yml")
        try:
            data = yaml.safe_load(tree.text("data.yml"))
        except yaml.YAMLError as e:
            raise LayoutError(f"{where}: not YAML: {' '.join(str(e).split())}") from None
        if not isinstance(data, dict):
            raise LayoutError(f"{where}: not a mapping of keys")
        if data.get("interactor"):
            raise LayoutError(f"{where}: an interactive problem (interactor), not a test set")
        subtasks = data.get("subtasks")
        if not isinstance(subtasks, list) or not subtasks:
            raise LayoutError(f"{where}: no subtasks list")
        inp = _pattern(data, "inputFile", where, True)
        out = _pattern(data, "outputFile", where, True)
        tests, faults = [], []
        for number, subtask in enumerate(subtasks, start=1):
            if not isinstance(subtask, dict) or not isinstance(subtask.get("cases"), list):
                raise LayoutError(f"{where}: subtask {number} has no cases list")
            if subtask.get("type") not in SCORINGS:
                raise LayoutError(f"{where}: subtask {number}'s type is not one of {', '.join(SCORINGS)}")
            for case in subtask["cases"]:
                if not isinstance(case, (str, int)) or isinstance(case, bool):
                    raise LayoutError(f"{where}: subtask {number} has a case that is not a name or a number")
                try:
                    names = _member(inp, case), _member(out, case)
                except LayoutError as e:
                    raise LayoutError(f"{where}: {e}") from None
                read_pair(tree, str(case), names[0], names[1], tests, faults)
        if not tests and not faults:
            raise LayoutError(f"{where}: no case")
        return tests, faults
    finally:
        tree.close()


def _without_rules(tree):
    """judge-v3 without data.yml: NAME.in with NAME.out, else NAME.ans, at the
    top, in the order of the numbers in the names. An input with neither is
    skipped there; here it is a fault."""
    tests, faults = [], []
    stems = sorted((n[:-3] for n in tree.names() if n.endswith(".in") and "/" not in n), key=natural)
    for stem in stems:
        out = stem + ".out" if tree.has(stem + ".out") else stem + ".ans"
        read_pair(tree, stem, stem + ".in", out, tests, faults)
    if not tests and not faults:
        raise LayoutError(f"{tree.path}: neither data.yml nor NAME.in files, so not SYZOJ test data")
    return tests, faults
