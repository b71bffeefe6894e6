#!/usr/bin/env python3
"""Writes a test set as one of the pending layouts, for the live drivers:

    make_package.py FORMAT DEST CHECKER_SOURCE LEGACY_SET [TEST_DIR...]

LEGACY_SET is a folder of legacy test directories; with TEST_DIRs, only
those (relative to it), in that order."""

import os
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "tools"))
sys.path.insert(0, os.path.join(TOP, "tests"))

from formats_pending import hustoj, hydro, syzoj  # noqa: E402
from formats_pending_test import Opts, Source, legacy_tests  # noqa: E402

fmt, dest, checker, top = sys.argv[1:5]
if sys.argv[5:]:
    tests = [Source(d, os.path.join(top, d, "quillbridge.in"), os.path.join(top, d, "quillbridge.ok"))
             for d in sys.argv[5:]]
else:
    tests = legacy_tests(top)
{"hydro": hydro, "syzoj": syzoj, "hustoj": hustoj}[fmt].write(dest, tests, Opts(checker, time_limit=1.0,
                                                                               memory_limit=256))
for n, t in enumerate(tests, start=1):
    print(f"{t.name} -> test {n}")
