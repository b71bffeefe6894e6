#!/usr/bin/env python3
"""problemtools' own test data reader on a package: every test case that
Problem.load() finds (TestCaseGroup: each group's entries in
sorted(os.listdir()) order, NAME.ans with NAME.in a test case), in its
order, as INPUT ANSWER relative to the package.

    list.py PROBLEMTOOLS_CHECKOUT PACKAGE
"""

import logging
import os
import sys

checkout, package = sys.argv[1:3]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "stubs"))
sys.path.insert(0, checkout)

from problemtools.diagnostics import LoggingDiagnostics  # noqa: E402
from problemtools.verifyproblem import Problem  # noqa: E402

with Problem(package, LoggingDiagnostics.create(os.path.basename(package), log_level=logging.CRITICAL)) as problem:
    problem.load()
    cases = problem.testdata.get_all_testcases()
    for tc in cases:
        print(os.path.relpath(tc.infile, package), os.path.relpath(tc.ansfile, package))
    print(f"{len(cases)} test cases")
