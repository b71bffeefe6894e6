#!/usr/bin/env python3
"""Runs problemtools' own output-validator handling on checker-kattis.cpp.

    driver.py PROBLEMTOOLS_CHECKOUT VALIDATOR_SOURCE CASES SCRATCH

Writes a problem package (legacy format, validation: custom) whose secret
test cases are the cases under CASES, loads it with problemtools' Problem,
compiles the output validator as problemtools does (its languages.yaml
compile command) and judges each case's output with
problemtools.judge.validate_output, the function verifyproblem calls for
every submission's output: it runs the validator as
`validator INPUT ANSWER FEEDBACK_DIR/ < OUTPUT` and maps the exit status
(42 AC, 43 WA, anything else JE). Prints the verdict and the feedback
problemtools read back.
"""

import logging
import os
import shutil
import sys
from pathlib import Path

checkout, validator, cases, scratch = sys.argv[1:5]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "stubs"))
sys.path.insert(0, checkout)

from problemtools.context import Context  # noqa: E402
from problemtools.diagnostics import LoggingDiagnostics  # noqa: E402
from problemtools.judge import validate_output  # noqa: E402
from problemtools.verifyproblem import Problem  # noqa: E402

pkg = Path(scratch) / "quillbridge"
(pkg / "data" / "sample").mkdir(parents=True)
(pkg / "data" / "secret").mkdir()
(pkg / "output_validators" / "quillbridge").mkdir(parents=True)
(pkg / "problem.yaml").write_text("name: quillbridge\nvalidation: custom\n")
shutil.copy(validator, pkg / "output_validators" / "quillbridge" / os.path.basename(validator))
outputs = {}
for case in sorted(os.listdir(cases)):
    src = Path(cases) / case
    for name, ext in (("in", ".in"), ("ans", ".ans")):
        if (src / name).exists():
            shutil.copy(src / name, pkg / "data" / "secret" / (case + ext))
    # The grader captures the team's standard output itself, so a program
    # that writes nothing leaves an empty file, never a missing one.
    out = Path(scratch) / (case + ".out")
    out.write_bytes((src / "out").read_bytes() if (src / "out").exists() else b"")
    outputs[case] = out

compile_log = []


class Keep(logging.Handler):
    def emit(self, record):
        if record.getMessage().startswith("compile command:"):
            compile_log.append(record.getMessage())


logging.getLogger("problemtools.run.source").setLevel(logging.DEBUG)
logging.getLogger("problemtools.run.source").addHandler(Keep())
logging.getLogger("problemtools.run.source").propagate = False
diag = LoggingDiagnostics.create("quillbridge", log_level=logging.WARNING)

with Problem(str(pkg), diag) as problem:
    problem.load()
    val = problem.output_validators.output_validator
    ok, msg = val.compile()
    print(f"output validator: output_validators/{val}/, language {val.language.lang_id}")
    for line in compile_log:
        print("  " + line.replace(problem.tmpdir, "$TMP").replace(str(pkg), "$PKG"))
    if not ok:
        sys.exit(f"compile error: {msg}")
    loaded = {os.path.basename(tc.infile)[:-3]: tc for tc in problem.testdata.get_all_testcases()}
    for case in sorted(outputs):
        tc = loaded.get(case)
        if tc is None:
            print(f"{case:20} (no test case: problemtools loads a test case only from a .ans beside its .in)")
            continue
        result = validate_output(
            testcase=tc,
            submission_output=outputs[case],
            output_validator=val,
            metadata=problem.metadata,
            base_dir=Path(problem.tmpdir),
            diag=diag,
        )
        print(f"{case:20} {result.verdict:3} {result.reason or ''}")
        for line in (result.additional_info or "").rstrip("\n").split("\n"):
            if line:
                print("    " + line)
    # verifyproblem's own check of each test case also judges the answer
    # file as an output (TestCase.check): what it says of a broken test.
    print("verifyproblem's check of each test case (TestCase.check), its warnings and errors:")
    sys.stdout.flush()
    context = Context()
    for tc in problem.testdata.get_all_testcases():
        tc.check(context)
        sys.stdout.flush()
