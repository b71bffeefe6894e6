"""What run-solutions prints: the table (a row per test, a column per
solution), a line per solution, and the JSON record of every run."""

import json
import os
import sys

from .shared import Refused, counted, reason, say, shown

COLOURS = {"AC": "32", "WA": "31", "TLE": "33", "MLE": "35", "OLE": "35", "RTE": "31", "RTE/MLE": "31",
           "CE": "36", "JF": "1;35"}
SEPARATOR = "  "


def seconds(value):
    return f"{value:.2f}s"


def mib(kib):
    return f"{kib / 1024:.1f}MiB"


def cell(run):
    if run.verdict in ("CE", "JF") and not run.cpu:
        return run.verdict
    return f"{run.verdict} {seconds(run.cpu)} {mib(run.memory)}"


def coloured(text, verdict, colour):
    if not colour:
        return text
    return f"\x1b[{COLOURS[verdict]}m{text}\x1b[0m"


def short_names(names):
    """The names without the folder they all share (kept when that leaves
    nothing), so that a column is as wide as what tells it apart."""
    if len(names) < 2:
        return [os.path.basename(n) or n for n in names], os.path.dirname(names[0]) if names else ""
    shared = os.path.commonpath(names) if all(n.startswith("/") == names[0].startswith("/")
                                              for n in names) else ""
    if shared in names:
        shared = os.path.dirname(shared)
    cut = len(shared) + 1 if shared else 0
    return [n[cut:] for n in names], shared


def table(tests, solutions, runs, colour):
    """A row per test, a column per solution, each named without the
    folder that all share (said above the table)."""
    names, test_dir = short_names([shown(t.name) for t in tests])
    headers, solution_dir = short_names([shown(s.name) for s in solutions])
    for what, folder in (("tests", test_dir), ("solutions", solution_dir)):
        if folder:
            say(f"{what} in {folder}/")
    width0 = max([len("test")] + [len(n) for n in names])
    cells = [[cell(runs[s.name, t.name]) for s in solutions] for t in tests]
    widths = [max([len(h)] + [len(row[i]) for row in cells]) for i, h in enumerate(headers)]
    say(SEPARATOR.join(["test".ljust(width0)] + [h.ljust(w) for h, w in zip(headers, widths)]).rstrip())
    for t, name, row in zip(tests, names, cells):
        parts = [name.ljust(width0)]
        for s, text, w in zip(solutions, row, widths):
            parts.append(coloured(text, runs[s.name, t.name].verdict, colour) + " " * (w - len(text)))
        say(SEPARATOR.join(parts).rstrip(), coloured=colour)


def counted_phrase(solutions, tests):
    return f"{counted(len(solutions), 'solution')} over {counted(len(tests), 'test')}"


def tally(runs):
    counts = {}
    for r in runs:
        counts[r.verdict] = counts.get(r.verdict, 0) + 1
    return counts


def slowest(runs):
    timed = [r for r in runs if r.verdict not in ("CE", "JF")]
    return max(timed, key=lambda r: r.cpu) if timed else None


def largest(runs):
    timed = [r for r in runs if r.verdict not in ("CE", "JF")]
    return max(timed, key=lambda r: r.memory) if timed else None


def summary_parts(solution, runs):
    """(what it got, what was expected, why it missed or "", its slowest
    test and largest memory as "; slowest ...; largest ..." or "")."""
    got = ", ".join(f"{n} {v}" for v, n in sorted(tally(runs).items(), key=lambda vn: -vn[1]))
    slow, big = slowest(runs), largest(runs)
    extremes = ""
    if slow:
        extremes = f"; slowest {seconds(slow.cpu)} on {slow.test}; largest {mib(big.memory)} on {big.test}"
    return got, ",".join(solution.expected), "" if solution.met else solution.why, extremes


def summary(solution, runs, colour):
    """The solution's line: what it got, what was expected, ok or
    UNEXPECTED (and why), its slowest test and its largest memory; a
    compile error's first lines below it."""
    got, expected, why, extremes = summary_parts(solution, runs)
    verdict = "ok" if solution.met else "UNEXPECTED"
    if colour:
        verdict = f"\x1b[{'32' if solution.met else '1;31'}m{verdict}\x1b[0m"
    say(shown(f"{solution.name}: got {got}; expected {expected}: ") + verdict
        + shown((f" ({why})" if why else "") + extremes), coloured=colour)
    if solution.error:
        for text in solution.error.splitlines():
            say("    " + shown(text))


def record(tests, solutions, runs, faulty, limits):
    """The whole report as one JSON-ready object."""
    out = {"time_limit": limits["time"], "memory_limit": limits["memory"],
           "faulty": [{"test": t.name, "cause": why} for t, why in faulty.items()], "runs": [], "solutions": []}
    for s in solutions:
        mine = [runs[s.name, t.name] for t in tests]
        for r in mine:
            out["runs"].append({"solution": r.solution, "test": r.test, "verdict": r.verdict,
                                "cpu": round(r.cpu, 3), "wall": round(r.wall, 3), "memory": r.memory,
                                "message": r.message, "status": r.status, "signal": r.signal,
                                "isolated": r.isolated})
        slow, big = slowest(mine), largest(mine)
        out["solutions"].append({
            "solution": s.name, "expected": s.expected, "met": s.met, "why": s.why or None,
            "got": tally(mine), "compile_error": s.error,
            "slowest": {"test": slow.test, "cpu": round(slow.cpu, 3)} if slow else None,
            "largest": {"test": big.test, "memory": big.memory} if big else None})
    return out


def write_file(path, text):
    """`text` to the file `path` ("-": standard output)."""
    if path == "-":
        sys.stdout.flush()
        sys.stdout.buffer.write(text.encode("utf-8", "surrogateescape"))
        sys.stdout.buffer.flush()
        return
    try:
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(text)
    except OSError as e:
        raise Refused(f"{path}: cannot write it: {reason(e)}")


def writable(path):
    """Raises Refused, before any run, where `path` cannot be written
    after them: its folder is missing, or not this user's to write."""
    if path in (None, "-"):
        return
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise Refused(f"{path}: cannot write it: no folder {folder}")
    if not os.access(folder, os.W_OK) and not os.access(path, os.W_OK):
        raise Refused(f"{path}: cannot write it: {folder} is not writable")


def write_json(path, report):
    write_file(path, json.dumps(report, indent=1, ensure_ascii=False) + "\n")


def use_colour():
    return sys.stdout.isatty() and not os.environ.get("NO_COLOR")
