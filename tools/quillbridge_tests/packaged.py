"""What a package says of its runs: the solutions it carries with the
verdicts they are written to get (a Kattis package's submissions/, a
Polygon package's problem.xml, DOMjudge's @EXPECTED_RESULTS@ in a
source), and its time and memory limits."""

import os
import re

from .kattis import SUBMISSIONS
from .shared import MEMORY_LIMITS, TIME_LIMITS, Refused, natural, note, shown
from .solutions import LANGUAGES, Solution
from .sources import FileSource
from .verdicts import parse_expected
from .yaml_xml import load_xml, load_yaml, read_whole

# Polygon's solution tags.
POLYGON_TAGS = {
    "main": ["AC"], "accepted": ["AC"], "wrong-answer": ["WA"], "presentation-error": ["WA"],
    "time-limit-exceeded": ["TLE"], "time-limit-exceeded-or-accepted": ["AC", "TLE"],
    "time-limit-exceeded-or-memory-limit-exceeded": ["TLE", "MLE"], "memory-limit-exceeded": ["MLE"],
    "failed": ["RTE"], "rejected": ["WA", "TLE", "MLE", "OLE", "RTE"],
}
# DOMjudge's result names, as @EXPECTED_RESULTS@ gives them.
DOMJUDGE_RESULTS = {
    "CORRECT": "AC", "WRONG-ANSWER": "WA", "NO-OUTPUT": "WA", "TIMELIMIT": "TLE", "RUN-ERROR": "RTE",
    "MEMORY-LIMIT": "MLE", "OUTPUT-LIMIT": "OLE", "COMPILER-ERROR": "CE",
}
EXPECTED_RESULTS = re.compile(rb"@EXPECTED_RESULTS@:\s*([A-Za-z, -]+)")
# How far a source is read for its @EXPECTED_RESULTS@ comment.
COMMENT_WITHIN = 1 << 16
MAX_DEPTH = 8


class Found:
    """The packages below the PATHs: their solutions and their limits
    (time_limit in seconds, memory_limit in MiB; None where none says)."""

    def __init__(self):
        self.solutions, self.time_limits, self.memory_limits = [], {}, {}
        # The solutions (real paths) their package runs on standard input:
        # a Kattis package's submissions, a Polygon package's whose
        # judging names no input-file.
        self.stdio = set()

    def reads_stdin(self, path):
        return os.path.realpath(path) in self.stdio

    def limit(self, kind):
        found = self.time_limits if kind == "time" else self.memory_limits
        values = set(found.values())
        if len(values) > 1:
            which = ", ".join(f"{where}: {value}" for where, value in found.items())
            raise Refused(f"the packages give different {kind} limits ({which}): give one with "
                          + ("-t" if kind == "time" else "-m"))
        if not values:
            return None
        value = values.pop()
        low, high = TIME_LIMITS if kind == "time" else MEMORY_LIMITS
        if not low <= value <= high:
            where = next(iter(found))
            raise Refused(f"{where}: its {kind} limit {value:g} is outside {low:g} to {high:g} "
                          + ("seconds: give one with -t" if kind == "time" else "MiB: give one with -m"))
        return value


def find(paths):
    found = Found()
    for path in paths:
        if os.path.isdir(path):
            search(path, found, 0)
    return found


def search(folder, found, depth):
    try:
        names = set(os.listdir(folder))
    except OSError:
        return  # the tests' own search names it
    here = lambda *n: os.path.join(folder, *n)
    if "problem.xml" in names:
        polygon(folder, found)
    elif "problem.yaml" in names or ".timelimit" in names or os.path.isdir(here("data", "secret")):
        kattis(folder, found)
    elif "task.yaml" in names:
        cms(folder, found)
    elif os.path.isfile(here("testdata", "config.yaml")):
        hydro(here("testdata", "config.yaml"), found)
    elif depth < MAX_DEPTH:
        for name in sorted(names, key=natural):
            if os.path.isdir(here(name)) and not os.path.islink(here(name)):
                search(here(name), found, depth + 1)


def number(value, where, what):
    try:
        value = float(value)
    except (TypeError, ValueError, OverflowError):
        raise Refused(f"{where}: its {what} {shown(repr(value))} is not a number")
    if not value > 0 or value != value or value == float("inf"):
        raise Refused(f"{where}: its {what} {value} is not a positive number")
    return value


def kattis(folder, found):
    timelimit = os.path.join(folder, ".timelimit")
    if os.path.isfile(timelimit):
        data = FileSource(timelimit).read(100) or b""
        found.time_limits[timelimit] = number(data.decode("ascii", "replace").strip(), timelimit, "time limit")
    yaml_path = os.path.join(folder, "problem.yaml")
    if os.path.isfile(yaml_path):
        meta = load_yaml(FileSource(yaml_path))
        limits = meta.get("limits") if isinstance(meta, dict) else None
        if isinstance(limits, dict):
            # The 2023-07 format's time limit; the legacy one has none.
            if "time_limit" in limits:
                found.time_limits[yaml_path] = number(limits["time_limit"], yaml_path, "limits.time_limit")
            if "memory" in limits:
                found.memory_limits[yaml_path] = int(number(limits["memory"], yaml_path, "limits.memory"))
    top = os.path.join(folder, "submissions")
    if not os.path.isdir(top):
        return
    for verdict in sorted(os.listdir(top), key=natural):
        sub = os.path.join(top, verdict)
        if not os.path.isdir(sub):
            continue
        if verdict not in SUBMISSIONS:
            note(f"warning: {sub}: no verdict this runs for such a folder ({', '.join(SUBMISSIONS)}); left out")
            continue
        for name in sorted(os.listdir(sub), key=natural):
            path = os.path.join(sub, name)
            if os.path.isfile(path):
                add_source(found, path, list(SUBMISSIONS[verdict]), stdio=True)
            elif os.path.isdir(path):
                note(f"warning: {path}: a submission of many files, which this does not build; left out")


def add_source(found, path, expected, stdio):
    if os.path.splitext(path)[1].lower() not in LANGUAGES:
        note(f"warning: {path}: not a .c, .cpp, .cc or .py source; left out (--cmd runs it)")
        return
    found.solutions.append(Solution(path, domjudge_expected(path) or expected, path=path))
    if stdio:
        found.stdio.add(os.path.realpath(path))


def domjudge_expected(path):
    """The verdicts of a source's @EXPECTED_RESULTS@ comment, or None."""
    data = FileSource(path).read(COMMENT_WITHIN) or b""
    m = EXPECTED_RESULTS.search(data)
    if not m:
        return None
    words = []
    for result in m.group(1).decode("ascii").split(","):
        result = result.strip().upper()
        if result not in DOMJUDGE_RESULTS:
            raise Refused(f"{path}: @EXPECTED_RESULTS@ names {shown(result)}, not one of DOMjudge's results "
                          f"({', '.join(DOMJUDGE_RESULTS)})")
        words.append(DOMJUDGE_RESULTS[result])
    # In the order of every other expectation, -s's too.
    return parse_expected(",".join(words), path)


def polygon(folder, found):
    where = os.path.join(folder, "problem.xml")
    source = FileSource(where)
    if not source.regular():
        return  # the tests' own reader names it
    root = load_xml(read_whole(source), where)
    judging = root.find("./judging")
    stdio = judging is None or not (judging.get("input-file") or "").strip()
    for testset in root.findall("./judging/testset"):
        name = f"{where} (test set {shown(testset.get('name', '?'))})"
        ms = testset.findtext("time-limit")
        if ms is not None:
            found.time_limits[name] = number(ms, where, "time-limit") / 1000
        memory = testset.findtext("memory-limit")
        if memory is not None:
            found.memory_limits[name] = max(1, int(number(memory, where, "memory-limit")) >> 20)
    for solution in root.findall("./assets/solutions/solution"):
        tag = solution.get("tag", "")
        source = solution.find("source")
        if source is None or not source.get("path"):
            continue
        path = os.path.join(folder, *source.get("path").split("/"))
        if tag not in POLYGON_TAGS:
            note(f"warning: {path}: tag {shown(tag)}, no verdict this runs for; left out")
        elif not os.path.isfile(path):
            note(f"warning: {path}: problem.xml lists it, the package lacks it; left out")
        else:
            add_source(found, path, POLYGON_TAGS[tag], stdio)


def cms(folder, found):
    where = os.path.join(folder, "task.yaml")
    conf = load_yaml(FileSource(where))
    if isinstance(conf, dict):
        if conf.get("time_limit") is not None:
            found.time_limits[where] = number(conf["time_limit"], where, "time_limit")
        if conf.get("memory_limit") is not None:
            found.memory_limits[where] = int(number(conf["memory_limit"], where, "memory_limit"))


def hydro(where, found):
    conf = load_yaml(FileSource(where))
    if not isinstance(conf, dict):
        return
    # Hydro's units: "1000ms" or "1s" (a bare number is ms); "256m" (MiB) or "1g".
    time = re.fullmatch(r"\s*([0-9.]+)\s*(ms|s)?\s*", str(conf.get("time", "")))
    if time:
        found.time_limits[where] = number(time.group(1), where, "time") / (1 if time.group(2) == "s" else 1000)
    memory = re.fullmatch(r"\s*([0-9.]+)\s*([mg]?)b?\s*", str(conf.get("memory", "")), re.I)
    if memory:
        found.memory_limits[where] = int(number(memory.group(1), where, "memory")
                                         * (1024 if memory.group(2).lower() == "g" else 1))
