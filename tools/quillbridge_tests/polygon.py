"""A Polygon (Codeforces) package, a folder or a .zip with problem.xml: the
tests of each test set that problem.xml lists (judging/testset/tests),
found by the set's input-path-pattern and answer-path-pattern (tests/%02d
and tests/%02d.a where it names none). A package downloaded without its
generated tests lacks their files: each such test is faulty, named, never
skipped. Read only: Polygon makes its packages itself."""

import re

from .shared import ALL, Refused, shown
from .pairing import Test
from .yaml_xml import load_xml

NAME = "polygon"
MARKS = "problem.xml"
OUTPUT = None
write = None

PRINTF = re.compile(r"%0?([0-9]*)d")


def claims(folder):
    return folder.entries().get("problem.xml") == "file"


def path(pattern, number, where):
    """The file a printf-style pattern names for the test `number` (from 1)."""
    if len(PRINTF.findall(pattern)) != 1 or "%" in PRINTF.sub("", pattern):
        raise Refused(f"{where}: the path pattern {shown(pattern)} is not one %d or %0Nd")
    if any(len(w) > 2 for w in PRINTF.findall(pattern)):
        raise Refused(f"{where}: the path pattern {shown(pattern)} pads its numbers to more than 99 digits")
    name = PRINTF.sub(lambda m: str(number).zfill(int(m.group(1) or 0)), pattern)
    if name.startswith("/") or "\\" in name or any(p in ("", ".", "..") for p in name.split("/")):
        raise Refused(f"{where}: the path pattern {shown(pattern)} names a file outside the package")
    return name


def read(folder):
    where = folder.shown_path("problem.xml")
    data = folder.file("problem.xml").read()
    if data is None:
        raise Refused(f"{where}: not a readable regular file")
    root = load_xml(data, where)
    testsets = root.findall("./judging/testset")
    if not testsets:
        raise Refused(f"{where}: no judging/testset, so it lists no test")
    tests = []
    for testset in testsets:
        listed = testset.findall("./tests/test")
        name = shown(testset.get("name", "?"))
        count = (testset.findtext("test-count") or "").strip()
        if count and not (count.isascii() and count.isdigit() and int(count) == len(listed)):
            raise Refused(f"{where}: test set {name} says test-count {shown(count)} but lists {len(listed)} tests")
        inp = (testset.findtext("input-path-pattern") or "tests/%02d").strip()
        ans = (testset.findtext("answer-path-pattern") or "tests/%02d.a").strip()
        for number, test in enumerate(listed, start=1):
            i, a = folder.file(path(inp, number, where)), folder.file(path(ans, number, where))
            how = shown(test.get("method", "manual"))
            missing = None
            for source, role in ((i, "input"), (a, "reference")):
                if not source.regular():
                    missing = (f"no {role}: {source.name} is missing, and {where} lists it as test {number} "
                               f"of {name} ({how})")
                    if how == "generated":
                        missing += ": download the package with its generated tests"
                    break
            tests.append(Test(i.name, i, a, missing))
    return tests, ALL
