"""What a run earned, in the graders' words, and whether a solution got
what it was written to get."""

from .selfcheck import CORRECT, signal_name

# Every word a run can earn. RTE/MLE is a failure under an address-space
# limit alone, where a refused allocation and any other crash look alike.
WORDS = ["AC", "WA", "TLE", "MLE", "OLE", "RTE", "RTE/MLE", "CE", "JF"]
# The words an expectation may name (a run's JF is the test's, CE is the
# whole solution's).
EXPECTABLE = ["AC", "WA", "TLE", "MLE", "OLE", "RTE", "CE"]

# The checker's verdicts that blame the test, not the output
# (docs/verdicts.md): the input lacks its count, or the reference is gone.
JUDGE_FAULTS = ("0 Fisier de intrare invalid!", "0 Nu exista fisier de referinta!")


class Run:
    """One solution on one test: its verdict and what was measured."""

    def __init__(self, solution, test, verdict, message="", outcome=None):
        self.solution, self.test, self.verdict, self.message = solution, test, verdict, message
        self.cpu = outcome.cpu if outcome else 0.0
        self.wall = outcome.wall if outcome else 0.0
        self.memory = outcome.memory if outcome else 0
        self.status = outcome.status if outcome else None
        self.signal = outcome.signal if outcome else None
        self.isolated = outcome.isolated if outcome else None


def failure(outcome):
    if outcome.signal is not None:
        return f"killed by signal {outcome.signal} ({signal_name(outcome.signal)})"
    return f"exit status {outcome.status}"


def judged(outcome, cpu_limit):
    """(verdict, message) of a run's Outcome, its CPU time judged against
    `cpu_limit` (which -t auto sets after the runs)."""
    # The wall clock's bound is the one the runs are killed at: twice the
    # limit and a second (-t auto's runs are judged after, against it).
    slept = outcome.limit == "wall" or outcome.wall > 2 * cpu_limit + 1
    if outcome.limit == "cpu" or outcome.cpu > cpu_limit or slept:
        return "TLE", ("wall-clock time" if slept and outcome.cpu <= cpu_limit else "CPU time") + " past the limit"
    if outcome.limit == "output":
        return "OLE", "output past the limit"
    if outcome.limit == "memory":
        return "MLE", "memory past the limit"
    if outcome.signal is not None or outcome.status != 0:
        if outcome.memory_exact:
            return "RTE", failure(outcome)
        return "RTE/MLE", failure(outcome) + ", under an address-space limit: a refused allocation looks the same"
    verdict = (outcome.checker or "").strip()
    if outcome.checker_status != 0 or not verdict:
        return "JF", f"the checker failed (exit {outcome.checker_status}, output {verdict!r})"
    if verdict == CORRECT:
        return "AC", verdict
    if verdict in JUDGE_FAULTS:
        return "JF", verdict + " (the test's fault)"
    return "WA", verdict


def parse_expected(text, where):
    """The set of words in "TLE,AC"; raises ValueError naming what is wrong."""
    words = [w.strip().upper() for w in text.split(",")]
    for w in words:
        if w not in EXPECTABLE:
            raise ValueError(f"{where}: {w or 'an empty word'} is not a verdict one can expect "
                             f"({', '.join(EXPECTABLE)})")
    return sorted(set(words), key=WORDS.index)


def gives(verdict, expected):
    """Whether a run's verdict is one of the expected words."""
    if verdict == "RTE/MLE":
        return "RTE" in expected or "MLE" in expected
    return verdict in expected


def met(runs, expected):
    """(met, why not) for a solution's runs: every test's verdict in the
    set or AC, and, unless AC is in the set, one test at least giving one
    of it; the tests' own faults (JF) are left out."""
    counted = [r for r in runs if r.verdict != "JF"]
    for r in counted:
        if r.verdict == "CE" and "CE" not in expected:
            return False, "it did not compile"
        if r.verdict != "AC" and not gives(r.verdict, expected):
            return False, f"{r.verdict} on {r.test}" + (f": {r.message}" if r.message else "")
    if "AC" not in expected and not any(gives(r.verdict, expected) for r in counted):
        return False, f"no test gave {' or '.join(expected)}" + (" (every test AC)" if counted else "")
    return True, ""
