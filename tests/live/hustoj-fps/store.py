#!/usr/bin/env python3
"""What HUSTOJ's import_fps (trunk/web/admin/problem_import_xml.php)
stores of an FPS file, where PHP cannot run: libxml2, the parser behind
its simplexml_load_file, reads the file (through xmllint), and mkdata's
preg_replace("(\\r\\n)", "\\n") is applied. For each /fps/item: the
tests the judge client runs (sample.in when not empty, NAME.in or testN.in)
in alphasort order, and how many stored files lost a CR LF.

    store.py FILE.xml
"""

import subprocess
import sys

path = sys.argv[1]


def xpath(expr):
    out = subprocess.run(["xmllint", "--nonet", "--xpath", expr, path], capture_output=True).stdout
    return out[:-1] if out.endswith(b"\n") else out  # xmllint ends its answer with a line feed


items = int(float(xpath("count(/fps/item)") or b"0"))
tests = changed = 0
for i in range(1, items + 1):
    item = f"/fps/item[{i}]"
    files = {}
    for tag, ext in (("sample_input", ".in"), ("sample_output", ".out")):
        text = xpath(f"string({item}/{tag})")
        if text:
            files["sample" + ext] = text
    for tag, ext in (("test_input", ".in"), ("test_output", ".out")):
        for k in range(1, int(float(xpath(f"count({item}/{tag})") or b"0")) + 1):
            name = xpath(f"string({item}/{tag}[{k}]/@name)").decode()
            files[(name or f"test{k - 1}") + ext] = xpath(f"string({item}/{tag}[{k}])")
    runs = sorted(name[:-3] for name in files if name.endswith(".in"))
    lost = sum(b"\r\n" in data for data in files.values())
    tests, changed = tests + len(runs), changed + lost
    title = xpath(f"string({item}/title)").decode()
    print(f"item {i} ({title}): {len(runs)} tests: {' '.join(runs)}; files stored with LF for CR LF: {lost}")
print(f"{items} items, {tests} tests, {changed} files stored with LF for CR LF")
