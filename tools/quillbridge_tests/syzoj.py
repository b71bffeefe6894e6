"""SYZOJ's test data, as judge-v3 reads its unpacked folder
(src/daemon/testData.ts, readRulesFile): data.yml with the subtasks'
cases, their input and output file names ("#" stands for the case) and
the special judge, which judge-v3 compiles from its source by its
language. The limits are no part of it: SYZOJ keeps them in the problem's
own settings."""

import functools
import re

from .shared import ALL, TASK, Refused, note, numbered, shown
from .pairing import Test
from .package import ZIP
from .yaml_xml import dump_yaml, load_yaml

NAME = "syzoj"
MARKS = "data.yml"
OUTPUT = TASK + ".zip"
GRADERS = ("SYZOJ",)

# The name judge-v3 also finds without data.yml (spj_LANGUAGE.EXT), and the
# language it compiles at -std=c++17 (src/languages/cpp17.ts).
SPJ_LANGUAGE = "cpp17"
SPJ_FILE = "spj_cpp17.cpp"
SCORINGS = ("sum", "mul", "min")


def packing(output):
    return ZIP


def check_output(output):
    if not output.lower().endswith(".zip"):
        return "SYZOJ takes its test data as one .zip: name an --output ending in .zip"
    return None


def claims(folder):
    return folder.entries().get("data.yml") == "file"


# judge-v3 without data.yml: each NAME.in that is a file, with NAME.out
# or else NAME.ans beside it, is a case (JavaScript's /^(.*)\.in$/).
UNLISTED_INPUT = re.compile("([^\n\r\u2028\u2029]*)\\.in")


def _by_number(a, b):
    """compareStringByNumber (src/utils.ts): the names' runs of digits
    compared as numbers, run by run, then the names as strings (UTF-16
    code units)."""
    for x, y in zip(re.findall("[0-9]+", a), re.findall("[0-9]+", b)):
        if float(x) != float(y):  # parseInt: past 2**1024, Infinity
            return 1 if float(x) > float(y) else -1
    units = lambda t: t.encode("utf-16-be", "surrogatepass")
    return 1 if units(a) > units(b) else -1


def read_unmarked(folder):
    """The cases judge-v3 makes of a folder without data.yml, in its order
    (readRulesFile), or None where it makes none."""
    entries = folder.entries()
    cases, alone = [], []
    for name, kind in entries.items():
        m = UNLISTED_INPUT.fullmatch(name)
        if not m or kind != "file":
            continue
        out = next((m[1] + ext for ext in (".out", ".ans") if m[1] + ext in entries), None)
        if out is None:
            alone.append((m[1], name))
        else:
            cases.append((m[1], name, out))
    if not cases:
        return None
    for stem, name in sorted(alone):
        note(f"{folder.shown_path(name)}: not graded: judge-v3, with no data.yml, finds no {shown(stem)}.out "
             f"or {shown(stem)}.ans beside it")
    cases.sort(key=functools.cmp_to_key(lambda x, y: _by_number(x[0], y[0])))
    tests = []
    for _, inp, out in cases:
        ref = folder.file(out)
        tests.append(Test(folder.shown_path(inp), folder.file(inp), ref,
                          None if entries[out] == "file" else f"no reference: {ref.name} is not a file"))
    return tests, set()


def pattern(data, key, where):
    value = data.get(key)
    if not isinstance(value, str) or "#" not in value:
        raise Refused(f"{where}: {key} is not a file name with # for the case, so the tests' files are not named")
    return value


def member(pattern_, case, where):
    # judge-v3 puts the case for the first # and takes the file from the
    # test data's folder: a name that leaves it is no file of the data.
    name = pattern_.replace("#", case, 1)
    if name.startswith("/") or "\\" in name or any(p in ("", ".", "..") for p in name.split("/")):
        raise Refused(f"{where}: the case {shown(case)} names {shown(name)}, which is no file of the test data")
    return name


def read(folder):
    where = folder.shown_path("data.yml")
    data = load_yaml(folder.file("data.yml"))
    if not isinstance(data, dict):
        raise Refused(f"{where}: not a mapping of keys")
    if data.get("interactor"):
        raise Refused(f"{where}: an interactive problem (interactor), which a checker does not grade")
    subtasks = data.get("subtasks")
    if not isinstance(subtasks, list) or not subtasks:
        raise Refused(f"{where}: no list of subtasks, so judge-v3 grades no case")
    inp, out = pattern(data, "inputFile", where), pattern(data, "outputFile", where)
    tests = []
    for number, subtask in enumerate(subtasks, start=1):
        if not isinstance(subtask, dict) or not isinstance(subtask.get("cases"), list):
            raise Refused(f"{where}: subtask {number} has no list of cases")
        if subtask.get("type") not in SCORINGS:
            raise Refused(f"{where}: subtask {number}'s type is not one of {', '.join(SCORINGS)}")
        for case in subtask["cases"]:
            if not isinstance(case, (str, int)) or isinstance(case, bool):
                raise Refused(f"{where}: subtask {number} has a case that is not a name or a number")
            i, o = (folder.file(member(p, str(case), where)) for p in (inp, out))
            missing = None
            for source, role in ((i, "input"), (o, "reference")):
                if not source.regular():
                    missing = f"no {role}: {source.name} is missing, and {where} lists case {shown(str(case))}"
                    break
            tests.append(Test(i.name, i, o, missing))
    return tests, ALL


def write(package, tests, options):
    if options.limits_given:
        note("note: SYZOJ keeps the time and memory limits in the problem's settings, not in its test data: "
             "set them there")
    mapping = list(numbered(tests, 1))
    header = ["Made by quillbridge-export. Tests and where they came from:"]
    header += [f"  {n}: {shown(t.name)}" for t, n in mapping]
    # The cases as strings: judge-v3 puts each in the file names as it is.
    rules = {
        "subtasks": [{"score": 100, "type": "sum", "cases": [n for _, n in mapping]}],
        "inputFile": "#.in",
        "outputFile": "#.ans",
        "specialJudge": {"language": SPJ_LANGUAGE, "fileName": SPJ_FILE},
    }
    package.put("data.yml", data=dump_yaml(header, rules, "data.yml"))
    for test, name in mapping:
        package.put(name + ".in", test.inp)
        package.put(name + ".ans", test.ref)
    package.put(SPJ_FILE, options.sources.single("checker-syzoj.cpp"))
    return mapping
