"""A Polygon (Codeforces) package, a folder or a .zip with problem.xml: the
tests of each test set that problem.xml lists, found by the set's
input-path-pattern and answer-path-pattern (tests/%02d and tests/%02d.a by
default). A package downloaded without its generated tests lacks those
files: each such test is a fault that names it, never skipped. Read only:
Polygon makes its packages itself."""

import re
import xml.etree.ElementTree as ET

from .common import LayoutError, Tree, read_pair, refuse_doctype, safe_member

NAME = "polygon"

PRINTF = re.compile(r"%0?(\d*)d")


def _path(pattern, number, where):
    """The file a printf-style pattern names for test number (from 1)."""
    if len(PRINTF.findall(pattern)) != 1 or "%" in PRINTF.sub("", pattern):
        raise LayoutError(f"{where}: the path pattern {pattern!r} is not one %d or %0Nd")
    name = PRINTF.sub(lambda m: str(number).zfill(int(m.group(1) or 0)), pattern)
    if not safe_member(name):
        raise LayoutError(f"{where}: the path pattern {pattern!r} leaves the package")
    return name


def _top(tree):
    if tree.has("problem.xml"):
        return ""
    tops = sorted({n.split("/")[0] for n in tree.names() if n.count("/") == 1 and n.endswith("/problem.xml")})
    if len(tops) == 1:
        return tops[0] + "/"
    raise LayoutError(f"{tree.path}: no problem.xml, so not a Polygon package" if not tops else
                      f"{tree.path}: {len(tops)} packages ({', '.join(tops)}); a test set is one problem")


def read(path):
    tree = Tree(path)
    try:
        top = _top(tree)
        where = tree.show(top + "problem.xml")
        try:
            raw = tree.read(top + "problem.xml")
        except OSError as e:
            raise LayoutError(f"cannot read {e}") from None
        refuse_doctype(raw, where)
        try:
            root = ET.fromstring(raw)
        except ET.ParseError as e:
            raise LayoutError(f"{where}: not XML: {e}") from None
        testsets = root.findall("./judging/testset")
        if not testsets:
            raise LayoutError(f"{where}: no <judging><testset>, so no test is listed")
        tests, faults = [], []
        for testset in testsets:
            listed = testset.findall("./tests/test")
            count = testset.findtext("test-count")
            name = testset.get("name", "?")
            if count is not None and count.strip() != str(len(listed)):
                faults.append(f"{where}: test set {name} says test-count {count.strip()} "
                              f"but lists {len(listed)} tests")
            inp = (testset.findtext("input-path-pattern") or "tests/%02d").strip()
            ans = (testset.findtext("answer-path-pattern") or "tests/%02d.a").strip()
            for number, test in enumerate(listed, start=1):
                label = f"{name} {number}" + (f" ({test.get('method')})" if test.get("method") else "")
                read_pair(tree, label, top + _path(inp, number, where), top + _path(ans, number, where),
                          tests, faults)
        if not tests and not faults:
            raise LayoutError(f"{where}: its test sets list no test")
        return tests, faults
    finally:
        tree.close()
