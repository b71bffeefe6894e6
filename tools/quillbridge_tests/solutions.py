"""The solutions a setter runs: what each is (a C, C++ or Python 3 source,
or a command), what it is expected to get, and how it is built, each
source once, all at once."""

import os
import shlex
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor

from .shared import Refused, reason
from .verdicts import parse_expected

LANGUAGES = {".c": "c", ".cpp": "c++", ".cc": "c++", ".py": "python"}
# The default compile commands, the docs' too; {src} and {out} filled in.
DEFAULT_CC = "gcc -O2 -std=c11 -o {out} {src} -lm"
DEFAULT_CXX = "g++ -O2 -std=c++17 -o {out} {src} -lm"
# The system's Python, which the sandbox shows and the slots' users may
# run (one of pyenv's, under /root, is neither).
DEFAULT_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"
# How much of a compiler's complaint a CE carries.
CE_LINES = 5
COMPILE_TIMEOUT = 60
# A Python source's syntax errors, as the interpreter would print them
# without the traceback of this check.
SYNTAX_CHECK = """import sys, traceback
try:
    compile(open(sys.argv[1], "rb").read(), sys.argv[1], "exec")
except (SyntaxError, ValueError) as e:
    sys.stderr.write("".join(traceback.format_exception_only(type(e), e)))
    sys.exit(1)
"""


class Solution:
    """name: the path (or --cmd NAME) as given, which reports show;
    expected: the verdict words it is written to get; command: its argv
    once built; binds: the host paths it needs to see; error: the
    compiler's first lines when it did not compile."""

    def __init__(self, name, expected, path=None, command=None):
        self.name, self.expected, self.path = name, expected, path
        self.language = LANGUAGES.get(os.path.splitext(path)[1].lower()) if path else None
        self.command, self.binds, self.error = command, (), None


def given(text, commands):
    """A -s SOLUTION[=EXPECTED] argument, as a Solution; SOLUTION may be
    the NAME of a --cmd (in `commands`), which it gives its expectation."""
    if "=" in text and not os.path.isfile(text):
        path, _, expected = text.rpartition("=")
    else:
        path, expected = text, "AC"
    words = parse_expected(expected, text)
    if path in commands:
        commands[path].expected = words
        return None
    if not os.path.isfile(path):
        raise Refused(f"{path}: no such solution file (nor a --cmd NAME)")
    if os.path.splitext(path)[1].lower() not in LANGUAGES:
        raise Refused(f"{path}: not a .c, .cpp, .cc or .py source; run it with --cmd NAME=COMMAND")
    return Solution(path, words, path=path)


def command_given(text):
    """A --cmd NAME=COMMAND argument, expected AC unless -s NAME=... says."""
    name, sep, command = text.partition("=")
    if not sep or not name or not command.strip():
        raise Refused(f"--cmd {text}: not NAME=COMMAND")
    argv = split(command, f"--cmd {name}")
    program = argv[0] if "/" in argv[0] else shutil.which(argv[0])
    if not program or not os.path.isfile(program):
        raise Refused(f"--cmd {text}: no program {argv[0]}")
    argv[0] = os.path.abspath(program)
    # Each argument that names a file or a folder is the solution's to
    # read: it sees that, by its absolute path, and nothing else of the
    # setter's (run_solutions refuses a folder that holds the tests).
    binds = list(program_binds(argv[0]))
    for i, arg in enumerate(argv[1:], start=1):
        if os.path.exists(arg) and not arg.startswith("-"):
            argv[i] = os.path.abspath(arg)
            binds.append(argv[i])
    s = Solution(name, ["AC"], command=argv)
    s.binds = tuple(binds)
    return s


def split(command, where):
    """A command's words, as a shell splits them."""
    try:
        words = shlex.split(command)
    except ValueError as e:
        raise Refused(f"{where}: {command}: {e}")
    if not words:
        raise Refused(f"{where}: an empty command")
    return words


# Where the sandbox shows the system's programs and libraries anyway.
SYSTEM_DIRS = ("/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/")


def program_binds(program):
    """What the sandbox must show for `program` to start: nothing for one of
    the system's, which it shows; for another, itself, or the whole
    installation it is part of, with its libraries (a Python of pyenv's)."""
    real = os.path.realpath(program)
    if real.startswith(SYSTEM_DIRS) and os.path.abspath(program).startswith(SYSTEM_DIRS):
        return ()
    top = os.path.dirname(os.path.dirname(real))
    given = os.path.abspath(program)
    if os.path.basename(os.path.dirname(real)) == "bin" and top != "/":
        return (top,) if given.startswith(top + "/") else (top, given)
    return (real,) if real == given else (real, given)


def compile_all(solutions, scratch, options, jobs):
    """Builds every source, all at once; a failure is the solution's CE."""
    todo = [s for s in solutions if s.command is None]
    # The slots' users (the runs' when this runs as root) pass through to
    # the programs, and list nothing.
    os.mkdir(scratch)
    os.chmod(scratch, 0o711)
    with ThreadPoolExecutor(max_workers=max(1, min(jobs, len(todo) or 1))) as pool:
        list(pool.map(lambda pair: build(pair[1], os.path.join(scratch, str(pair[0])), options),
                      enumerate(todo)))


def build(solution, folder, options):
    os.mkdir(folder)
    os.chmod(folder, 0o711)
    # As given, so that the compiler's messages name it so.
    src = solution.path if not solution.path.startswith("-") else "./" + solution.path
    if solution.language == "python":
        python = split(options.python, "--python")
        program = python[0] if "/" in python[0] else shutil.which(python[0])
        if not program:
            raise Refused(f"--python {options.python}: no such program")
        # Its syntax errors are its CE, as a grader that compiles it says.
        check = python + ["-c", SYNTAX_CHECK, src]
        if compiled(solution, check):
            # A copy that the slots' users may read, wherever the source is.
            copy = os.path.join(folder, os.path.basename(src))
            shutil.copyfile(src, copy)
            os.chmod(copy, 0o644)
            solution.command = [os.path.abspath(program)] + python[1:] + [copy]
            solution.binds = program_binds(program) + (copy,)
        return
    out = os.path.join(folder, "solution")
    pattern = options.cc if solution.language == "c" else options.cxx
    argv = [w.replace("{src}", src).replace("{out}", out) for w in split(pattern, "--cc or --cxx")]
    if compiled(solution, argv):
        solution.command, solution.binds = [out], (out,)


def compiled(solution, argv):
    try:
        r = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=COMPILE_TIMEOUT)
    except OSError as e:
        raise Refused(f"{argv[0]}: cannot run it to build {solution.name}: {reason(e)}")
    except subprocess.TimeoutExpired:
        solution.error = f"the compiler took more than {COMPILE_TIMEOUT} s"
        return False
    if r.returncode == 0:
        return True
    lines = (r.stderr or r.stdout).decode("utf-8", "replace").splitlines()
    solution.error = "\n".join(lines[:CE_LINES]) or f"{argv[0]} exited with status {r.returncode}"
    return False
