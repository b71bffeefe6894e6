#!/usr/bin/env python3
"""Runs CMS's own Batch task type (cms/grading/tasktypes/Batch.py) with a
comparator, on this checker, and prints what CMS recorded in the job.

What runs is CMS's code: Batch.evaluate, its execution step (the
contestant's program run in a sandbox, the output file made writable with
Sandbox.allow_writing_only), eval_output and checker_step
(cms/grading/steps/trusted.py), which copy the files into a checker
sandbox, run `./checker input.txt res.txt output.txt` and read its result
with extract_outcome_and_text. Files live in CMS's own FileCacher, on its
file-system backend. Stubbed: isolate (the process runs here, as this user,
with the sandbox's home as its working directory and its redirections; the
meta file is written as isolate writes it) and one SQLAlchemy 1.4 mismatch
in CMS's model base (`constructor=None`, which CMS passes for SQLAlchemy
1.3; no database is opened).

    python driver.py CHECKER [MANAGER_NAME]

CHECKER is the comparator (build/checker-cms); MANAGER_NAME the name the
dataset gives it (default `checker`, the name CMS looks for). The tests are
the cases of ../cases.sh (a missing output: the program writes nothing; a
missing reference: its file not in the store), then CMS's own row.
"""

import atexit
import logging
import os
import shutil
import subprocess
import sys
import tempfile

# CMS is written for SQLAlchemy 1.3; Debian has 1.4, whose as_declarative
# refuses the `constructor` keyword. Only the models' base is touched.
import sqlalchemy.ext.declarative as _declarative
import sqlalchemy.orm as _orm

_as_declarative = _declarative.as_declarative


def _as_declarative_13(**kw):
    if "constructor" in kw and kw["constructor"] is None:
        del kw["constructor"]
    return _as_declarative(**kw)


_declarative.as_declarative = _as_declarative_13
_orm.as_declarative = _as_declarative_13

from cms import config  # noqa: E402
from cms.db.filecacher import FileCacher  # noqa: E402
from cms.grading import Sandbox as sandbox_module  # noqa: E402
from cms.grading.Job import EvaluationJob  # noqa: E402
from cms.grading.tasktypes.Batch import Batch  # noqa: E402
from cms.grading.tasktypes import util as tasktype_util  # noqa: E402

# isolate, stood in for: runs the command in the box's home with the
# redirections isolate was given, and writes its meta file.
FAKE_ISOLATE = r"""
import os, subprocess, sys, time
meta, home, stdin, stdout, stderr = sys.argv[1:6]
command = sys.argv[7:]
def opened(path, mode):
    return open(os.path.join(home, os.path.relpath(path, "/tmp")), mode) if path else None
start = time.time()
fin = opened(stdin, "rb") or open(os.devnull, "rb")
fout = opened(stdout, "wb") or open(os.devnull, "wb")
ferr = opened(stderr, "wb") or open(os.devnull, "wb")
try:
    code = subprocess.call(command, cwd=home, stdin=fin, stdout=fout, stderr=ferr)
except OSError as e:
    code = 127
wall = time.time() - start
with open(meta, "w") as m:
    m.write("time:%.3f\ntime-wall:%.3f\ncg-mem:1024\nmax-rss:1024\n" % (wall, wall))
    if code < 0:
        m.write("exitsig:%d\nstatus:SG\nmessage:Caught fatal signal %d\n" % (-code, -code))
    else:
        m.write("exitcode:%d\n" % code)
        if code != 0:
            m.write("status:RE\nmessage:Exited with error status %d\n" % code)
sys.exit(0 if code == 0 else 1)
"""


class LocalSandbox(sandbox_module.Sandbox):
    """CMS's Sandbox with isolate's calls replaced by a local run."""

    def initialize_isolate(self):
        pass

    def cleanup(self, delete=False):
        if delete:
            shutil.rmtree(self._outer_dir, ignore_errors=True)

    def _popen(self, command, stdin=None, stdout=None, stderr=None, close_fds=True):
        self.meta = None
        self.exec_num += 1
        meta = "%s.%d" % (self.info_basename, self.exec_num)
        redirections = [self.inner_absolute_path(f) if f else ""
                        for f in (self.stdin_file, self.stdout_file, self.stderr_file)]
        args = [sys.executable, "-c", FAKE_ISOLATE, meta, self._home] + redirections + ["--"] + command
        return subprocess.Popen(args, stdin=stdin, stdout=stdout, stderr=stderr, close_fds=close_fds)


sandbox_module.Sandbox = LocalSandbox
tasktype_util.Sandbox = LocalSandbox


class Stored:
    """A dataset's file as the job holds it: its digest."""

    def __init__(self, digest):
        self.digest = digest


def program_writing(output):
    """The contestant's program: writes `output` to quillbridge.out, or
    nothing at all when it is None."""
    if output is None:
        return b"#!/bin/sh\nexit 0\n"
    return b"#!/bin/sh\nprintf '%s' '" + output.replace(b"%", b"%%").replace(b"\\", b"\\\\") + b"' > quillbridge.out\n"


def run(cacher, checker_digest, manager_name, test_in, test_ok, output):
    executable = cacher.put_file_content(program_writing(output), "program")
    input_digest = cacher.put_file_content(test_in, "input")
    ok_digest = cacher.put_file_content(test_ok, "output") if test_ok is not None else "0" * 40
    job = EvaluationJob(
        task_type="Batch",
        task_type_parameters=["alone", ["quillbridge.in", "quillbridge.out"], "comparator"],
        language="C++17 / g++",
        executables={"quillbridge": Stored(executable)},
        managers={manager_name: Stored(checker_digest)},
        input=input_digest,
        output=ok_digest,
        time_limit=5.0,
        memory_limit=256 * 1024 * 1024,
        info="quillbridge driver",
    )
    task_type = Batch(job.task_type_parameters)
    try:
        task_type.evaluate(job, cacher)
    except Exception as error:  # what the worker would log and retry
        return "raised %s: %s" % (type(error).__name__, error)
    result = "success=%s outcome=%s text=%r admin_text=%r" % (job.success, job.outcome, job.text, job.admin_text)
    # A failed job keeps its sandboxes: the checker's stderr is in its own.
    if not job.success and job.sandboxes and "-check-" in job.sandboxes[-1]:
        kept = os.path.join(job.sandboxes[-1], "home", "trusted_stderr_0.txt")
        if os.path.exists(kept):
            with open(kept, "rb") as f:
                result += " kept trusted_stderr_0.txt=%r" % f.read().decode(errors="replace")
    return result


def read_cases(folder):
    """The cases that ../cases.sh writes into folder, in order: (label,
    input, answer, output), None for a file that is not there."""
    def read(case, name):
        path = os.path.join(folder, case, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()
    names = sorted((c for c in os.listdir(folder) if c[:1].isdigit()), key=lambda c: int(c.split("-", 1)[0]))
    return [(read(c, "name").decode(), read(c, "in"), read(c, "ans"), read(c, "out")) for c in names]


# CMS's own row: it creates the output file before the run, so a program
# that writes nothing passes a test whose count is 0.
COUNT_0 = [("missing output, count 0", b"1 0\n", b"", None)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: driver.py CHECKER [MANAGER_NAME]")
    manager_name = sys.argv[2] if len(sys.argv) == 3 else "checker"
    store = tempfile.mkdtemp(prefix="cms-store-")
    # Removed last, after the FileCacher's own clean-up at exit.
    atexit.register(shutil.rmtree, store, True)
    # The sandboxes CMS keeps after a failed job go there too.
    config.global_.temp_dir = store
    cacher = FileCacher(path=os.path.join(store, "files"))
    with open(sys.argv[1], "rb") as f:
        checker_digest = cacher.put_file_content(f.read(), "checker")
    # What CMS logs on a failed job is all the admins get of it.
    logged = Logged()
    logging.getLogger().addHandler(logged)
    logging.getLogger().setLevel(logging.ERROR)
    for handler in logging.getLogger().handlers[:-1]:
        logging.getLogger().removeHandler(handler)
    cases = os.path.join(store, "cases")
    subprocess.run(["sh", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases.sh"), cases], check=True)
    for name, test_in, test_ok, output in read_cases(cases) + COUNT_0:
        logged.messages = []
        result = run(cacher, checker_digest, manager_name, test_in, test_ok, output)
        print("%-38s %s" % (name, result))
        for message in logged.messages:
            print("%-38s   logged: %s" % ("", message))


class Logged(logging.Handler):
    def __init__(self):
        super().__init__(logging.ERROR)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


if __name__ == "__main__":
    main()
