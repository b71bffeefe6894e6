#!/usr/bin/env python3
"""check-tests on the graders' layouts, and export to each format and back,
run from the build tree: tables of rows, each row in a fresh temporary
directory (files in, exact standard output, exit status, standard error,
files left).

    export_test.py --bin BUILD_DIR --fixtures DIR --examples DIR --version VERSION [--cxx CXX]

With --cxx, the exported input validator is compiled with CXX and run.
"""

import argparse
import json
import re
import resource
import stat
import struct
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

import yaml

ARGS = None
SET = "set"  # the fixture's legacy set, copied into each row's directory
# The fixture's tests in their natural order (t2 before t10).
SET_TESTS = ["crlf", "empty-count", "nested/group/t2", "nested/group/t10"]


# What a test whose count is 0 prints on standard error when it passes.
ZERO_COUNT = ("{prog}: warning: {name}: its count is 0, so it accepts any output, an empty one too (and in a "
              "CMS task that reads standard output, a program that writes nothing)\n")
WARN = ZERO_COUNT.format(prog="export", name="set/empty-count")


def run(program, args, cwd, env=None, bin_dir=None, **how):
    how = how or {"capture_output": True}
    r = subprocess.run([os.path.join(bin_dir or ARGS.bin, program)] + args, cwd=cwd, timeout=120,
                       env=dict(os.environ, **(env or {})), **how)
    return (r.stdout or b"").decode("utf-8", "surrogateescape"), r.returncode, \
        r.stderr.decode("utf-8", "surrogateescape")


def lay_out(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def tree(root):
    """{relative path: bytes} of every file under root (folders as None)."""
    found = {}
    for here, dirs, files in os.walk(root):
        for d in dirs:
            found[os.path.relpath(os.path.join(here, d), root)] = None
        for f in files:
            with open(os.path.join(here, f), "rb") as fh:
                found[os.path.relpath(os.path.join(here, f), root)] = fh.read()
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def zipped(path, files):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in files.items():
            z.writestr(name, data)


class Row(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="export-test-")
        self.d = self.tmp.name
        shutil.copytree(os.path.join(ARGS.fixtures, SET), os.path.join(self.d, SET))

    def tearDown(self):
        self.tmp.cleanup()

    def set_test(self, name, role):
        return read(os.path.join(ARGS.fixtures, SET, name, "quillbridge." + role))


def polygon(zip_it=False, drop=()):
    """The fixture's Polygon package as p/ (or p.zip), less the files `drop`."""
    def lay(d):
        top = os.path.join(ARGS.fixtures, "polygon")
        files = {k: v for k, v in tree(top).items() if v is not None and k not in drop}
        zipped(os.path.join(d, "p.zip"), files) if zip_it else lay_out(os.path.join(d, "p"), files)
    return lay


FPS_ODD = (b'<?xml version="1.0" encoding="UTF-8"?>\n<fps version="1.2"><item><title>x</title>'
           b'<test_input name="1">1 1\n</test_input><test_output name="1">a\n</test_output>'
           b'<test_input name="2">1 1\n</test_input></item></fps>\n')


# check-tests: what it finds in each layout and what it names faulty.
# Each row: files laid out (or a builder), the PATH given, the exact stdout
# ({d}: the row's directory), the exit status, and what stderr holds where
# anything.
LAYOUT_ROWS = [
    ("kattis_package", {
        "p/problem.yaml": b"name: x\n",
        "p/data/sample/1.in": b"1 1\n", "p/data/sample/1.ans": b"a\n",
        "p/data/secret/3.ans": b"b\n",
        "p/data/secret/10.in": b"1 2\n", "p/data/secret/10.ans": b"c\n",
        "p/data/secret/a/2.in": b"1 1\n",
        "p/output_validators/v/x.in": b"not a test\n",
    }, "p",
        # problemtools' order: each group's entries as plain strings.
        "{d}/p/data/secret/10.in: 0 Fisier de iesire vid!: the reference has 1 line, the count in 10.in is 2\n"
        "{d}/p/data/secret/3.ans: no input: {d}/p/data/secret/3.in is missing\n"
        "{d}/p/data/secret/a/2.in: no reference: {d}/p/data/secret/a/2.ans is missing\n"
        "4 tests checked, 1 pass, 3 faulty\n", 1,
        "check-tests: note: {d}/p/data/secret: problemtools and DOMjudge run a group's tests in plain string order, "
        "so 10 before 3: write the numbers at one width (01, 02, 10) to run them in number order\n"),
    ("domjudge_package_without_problem_yaml", {
        "p/data/secret/1.in": b"1 1\n", "p/data/secret/1.ans": b"a\n",
    }, "p", "1 test checked, 1 pass, 0 faulty\n", 0),
    ("cms_task", {
        "t/task.yaml": b"name: x\nn_input: 11\n",
        "t/input/input0.txt": b"1 1\n", "t/output/output0.txt": b"a\n",
        "t/input/input1.txt": b"1 1\n",
        "t/output/output2.txt": b"b\n",
        **{f"t/{side}/{side}{i}.txt": b"1 1\n" for i in range(3, 10) for side in ("input", "output")},
        "t/input/input10.txt": b"x 1\n", "t/output/output10.txt": b"c\n",
        "t/input/notes.txt": b"not a test\n", "t/input/input01.txt": b"not one CMS reads\n",
    }, "t",
        "{d}/t/input/input1.txt: no reference: {d}/t/output/output1.txt is missing\n"
        "{d}/t/output/output2.txt: no input: {d}/t/input/input2.txt is missing\n"
        "{d}/t/input/input10.txt: 0 Fisier de intrare invalid!: input10.txt does not begin with two integers in "
        "the 32-bit range\n"
        "11 tests checked, 8 pass, 3 faulty\n", 1),
    ("kilonova_archive", lambda d: zipped(os.path.join(d, "k.zip"), {
        "grader.properties": b"test_name=x\n", "tests.txt": b"1 50\n2 50\n",
        "1-x.in": b"1 1\n", "1-x.ok": b"a\n", "2-x.in": b"1 1\n", "03-x.out": b"b\n",
        "attachments/checker.cpp": b"int main() {}\n",
    }), "k.zip",
        "", 2, 'check-tests: k.zip: Kilonova refuses the archive (Missing input or output file for test "2-x"): '
        "k.zip:2-x.in has no output file (1 other test too)\n"),
    ("polygon_package", polygon(), "p", "3 tests checked, 3 pass, 0 faulty\n", 0),
    ("polygon_package_zip", polygon(zip_it=True), "p.zip", "3 tests checked, 3 pass, 0 faulty\n", 0),
    ("polygon_package_without_its_generated_test", polygon(drop=("tests/03", "tests/03.a")), "p",
     "{d}/p/tests/03: no input: {d}/p/tests/03 is missing, and {d}/p/problem.xml lists it as test 3 of tests "
     "(generated): download the package with its generated tests\n3 tests checked, 2 pass, 1 faulty\n", 1),
    ("fps_file_whose_tests_do_not_pair", {"odd.xml": FPS_ODD}, "odd.xml",
     "{d}/odd.xml:2: no reference: no test_output named 2\n2 tests checked, 1 pass, 1 faulty\n", 1),
    ("hydro_folder_that_lists_a_case_it_lacks", {
        "h/problem.yaml": b"title: x\n", "h/testdata/config.yaml": b"type: default\ncases:\n"
        b"- {input: b.in, output: b.out}\n- {input: a.in, output: a.out}\n",
        "h/testdata/a.in": b"1 1\n", "h/testdata/a.out": b"a\n", "h/testdata/b.in": b"1 1\n",
    }, "h", "{d}/h/testdata/b.in: no reference: {d}/h/testdata/b.out is missing, and "
            "{d}/h/testdata/config.yaml lists it\n2 tests checked, 1 pass, 1 faulty\n", 1),
    ("syzoj_folder", {
        "s/data.yml": b"subtasks:\n- {score: 100, type: min, cases: [b, 1]}\ninputFile: 'in/#.txt'\n"
        b"outputFile: 'out#'\n", "s/in/b.txt": b"1 1\n", "s/outb": b"a\n", "s/in/1.txt": b"1 1\n",
    }, "s", "{d}/s/in/1.txt: no reference: {d}/s/out1 is missing, and {d}/s/data.yml lists case 1\n"
            "2 tests checked, 1 pass, 1 faulty\n", 1),
    ("a_folder_of_a_package_and_a_legacy_test", {
        "c/pkg/problem.yaml": b"name: x\n",
        "c/pkg/data/secret/1.in": b"1 1\n", "c/pkg/data/secret/1.ans": b"a\n",
        "c/old/quillbridge.in": b"1 1\n", "c/old/quillbridge.ok": b"a\r\n",
    }, "c", "2 tests checked, 2 pass, 0 faulty\n", 0),
]


class CheckTestsLayouts(Row):
    def test_rows(self):
        for name, files, path, out, status, *err in LAYOUT_ROWS:
            with self.subTest(name):
                d = tempfile.mkdtemp(dir=self.d)
                files(d) if callable(files) else lay_out(d, files)
                before = tree(d)
                got = run("check-tests", [path if path.endswith(".zip") else os.path.join(d, path)], d)
                self.assertEqual(got, (out.format(d=d), status, "".join(err).format(d=d)))
                self.assertEqual(tree(d), before, "check-tests wrote into the tests")

    def test_the_kattis_example(self):
        package = os.path.join(ARGS.examples, "kattis", "quillbridge")
        n = sum(f.endswith(".in") for _, _, files in os.walk(os.path.join(package, "data")) for f in files)
        self.assertGreater(n, 0)
        got = run("check-tests", [package], self.d)
        # Its secret/2 has a count of 0, on purpose.
        warning = ZERO_COUNT.format(prog="check-tests", name=os.path.join(package, "data", "secret", "2.in"))
        self.assertEqual(got, (f"{n} tests checked, {n} pass, 0 faulty\n", 0, warning))


# export --to FORMAT, then check-tests on the package, then export legacy
# from it, which must give back the fixture's bytes as the grader stores
# them. Each row: the format, the output's name, every file the package
# holds, the names the tests are exported as, and where any: the fixture's
# tests left out, the note export adds, and the bytes the grader stores.
def kattis_files(n):
    return ["problem.yaml", ".timelimit", "input_validators/quillbridge/validate.cpp",
            "output_validators/quillbridge/checker-kattis.cpp"] + [
        f"data/secret/{i:02}.{ext}" for i in range(1, n + 1) for ext in ("in", "ans", "desc")]


ROUNDTRIP_ROWS = [
    ("kattis", "quillbridge", kattis_files(4), [f"data/secret/{i:02}" for i in range(1, 5)]),
    ("kattis", "quillbridge.zip", kattis_files(4), [f"data/secret/{i:02}" for i in range(1, 5)]),
    ("cms", "quillbridge", ["task.yaml", "check/checker"] + [
        f"{side}/{side}{i}.txt" for i in range(4) for side in ("input", "output")],
     [f"input/input{i}.txt" for i in range(4)]),
    ("kilonova", "quillbridge.zip", ["grader.properties", "attachments/checker.cpp",
                                     "attachments/checker.cpp.att_props"] + [
        f"{i}-quillbridge.{ext}" for i in range(1, 5) for ext in ("in", "ok")],
     [f"{i}-quillbridge" for i in range(1, 5)]),
    ("legacy", "quillbridge-tests", ["checker"] + [
        f"{i:02}/quillbridge.{ext}" for i in range(1, 5) for ext in ("in", "ok")],
     [f"{i:02}" for i in range(1, 5)]),
    ("hydro", "quillbridge.zip", ["problem.yaml", "testdata/config.yaml", "testdata/checker-kattis.cpp"] + [
        f"testdata/{i:02}.{ext}" for i in range(1, 5) for ext in ("in", "out")],
     [f"testdata/{i:02}" for i in range(1, 5)]),
    ("syzoj", "quillbridge.zip", ["data.yml", "spj_cpp17.cpp"] + [
        f"{i:02}.{ext}" for i in range(1, 5) for ext in ("in", "ans")],
     [f"{i:02}" for i in range(1, 5)]),
    # HUSTOJ's import stores each CR LF as LF: the tests come back so.
    ("hustoj", "quillbridge.xml", ["quillbridge.xml"], [f"{i:02}" for i in range(1, 5)], [],
     "export: note: 1 test of 4 has CR LF line ends, written as they are (each CR as &#13;); HUSTOJ's import will "
     "store each CR LF as LF, which changes no verdict, since the checker reads CR LF as LF\n",
     lambda data: data.replace(b"\r\n", b"\n")),
]


def package_files(path):
    if path.endswith(".xml"):
        return {os.path.basename(path): read(path)}, {os.path.basename(path): os.stat(path).st_mode & 0o777}
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return {i.filename: z.read(i) for i in z.infolist()}, {
                i.filename: (i.external_attr >> 16) & 0o777 for i in z.infolist()}
    files = {k: v for k, v in tree(path).items() if v is not None}
    return files, {k: os.stat(os.path.join(path, k)).st_mode & 0o777 for k in files}


def package_name(fmt, output, name):
    """How check-tests names the exported test `name` (its input) in the package."""
    inside = {"kattis": name + ".in", "cms": name, "kilonova": name + ".in", "legacy": name, "hydro": name + ".in",
              "syzoj": name + ".in", "hustoj": name}[fmt]
    return f"{output}:{inside}" if output.endswith((".zip", ".xml")) else f"{output}/{inside}"


class RoundTrip(Row):
    def test_rows(self):
        for fmt, output, files, names, *rest in ROUNDTRIP_ROWS:
            left_out, note, stored = rest + [[], "", lambda data: data][len(rest):]
            with self.subTest(f"{fmt}_{output}"):
                d = tempfile.mkdtemp(dir=self.d)
                shutil.copytree(os.path.join(self.d, SET), os.path.join(d, SET))
                tests = [t for t in SET_TESTS if t not in left_out]
                for t in SET_TESTS:
                    if t not in tests:
                        shutil.rmtree(os.path.join(d, SET, t))
                n = len(tests)
                before = tree(os.path.join(d, SET))
                out, status, err = run("export", ["--to", fmt, "--output", output, SET], d)
                mapping = "".join(f"{SET}/{t} -> {name}\n" for t, name in zip(tests, names))
                self.assertEqual((out, status, err), (f"{n} tests checked, {n} pass, 0 faulty\n" + mapping +
                                                     f"{output}: {n} tests as {fmt}\n", 0, WARN + note))
                self.assertEqual(sorted(os.listdir(d)), sorted([SET, output]), "a temporary file was left")
                self.assertEqual(tree(os.path.join(d, SET)), before, "export wrote into the tests")
                package, modes = package_files(os.path.join(d, output))
                self.assertEqual(sorted(package), sorted(files))
                for name, mode in modes.items():
                    want = 0o755 if name in ("checker", "check/checker") else 0o644
                    self.assertEqual(mode, want, name)
                self.check_contents(fmt, package)

                got = run("check-tests", [output], d)
                zero = package_name(fmt, output, names[tests.index("empty-count")])
                self.assertEqual(got, (f"{n} tests checked, {n} pass, 0 faulty\n", 0,
                                       ZERO_COUNT.format(prog="check-tests", name=zero)))
                out, status, err = run("export", ["--to", "legacy", "--output", "back", output], d)
                self.assertEqual((status, err), (0, ZERO_COUNT.format(prog="export", name=zero)), out)
                self.assertEqual(sorted(os.listdir(os.path.join(d, "back"))),
                                 [f"{i:02}" for i in range(1, n + 1)] + ["checker"])
                for i, t in enumerate(tests, start=1):
                    for role in ("in", "ok"):
                        self.assertEqual(read(os.path.join(d, "back", f"{i:02}", "quillbridge." + role)),
                                         stored(self.set_test(t, role)), f"{t} {role}")

    def check_contents(self, fmt, package):
        built = lambda *p: read(os.path.join(ARGS.bin, *p))
        if fmt == "kattis":
            self.assertEqual(package["output_validators/quillbridge/checker-kattis.cpp"],
                             built("single", "checker-kattis.cpp"))
            meta = yaml.safe_load(package["problem.yaml"])
            self.assertRegex(meta.pop("uuid"), r"^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
            # The legacy format's keys only (problemtools refuses limits.time_limit there); the time
            # limit is DOMjudge's .timelimit.
            self.assertEqual(meta, {"name": "quillbridge", "license": "unknown", "validation": "custom",
                                    "limits": {"memory": 256, "output": 8}})
            self.assertEqual(package[".timelimit"], b"1.0\n")
            self.assertEqual(package["data/secret/01.desc"], b"exported from set/crlf\n")
            self.check_input_validator(package["input_validators/quillbridge/validate.cpp"],
                                       [package[f"data/secret/{i:02}.in"] for i in range(1, 5)])
        elif fmt == "cms":
            self.assertEqual(package["check/checker"], built("checker-cms"))
            self.assertEqual(yaml.safe_load(package["task.yaml"]), {
                "name": "quillbridge", "title": "Quillbridge", "n_input": 4, "time_limit": 1.0, "memory_limit": 256,
                "token_mode": "disabled", "infile": "quillbridge.in", "outfile": "quillbridge.out"})
            self.assertIn(b"\n#   input3.txt: set/nested/group/t10\n", package["task.yaml"])
        elif fmt == "kilonova":
            self.assertEqual(package["attachments/checker.cpp"], built("single", "checker-kilonova.cpp"))
            self.assertEqual(json.loads(package["attachments/checker.cpp.att_props"]),
                             {"visible": False, "private": True, "exec": True})
            props = package["grader.properties"].decode().splitlines()
            self.assertEqual([p for p in props if not p.startswith("#")],
                             ["problem_name=quillbridge", "test_name=quillbridge", "console_input=false",
                              "time=1.0", "memory=256"])
            self.assertIn("#   4-quillbridge: set/nested/group/t10", props)
        elif fmt == "hydro":
            self.assertEqual(package["testdata/checker-kattis.cpp"], built("single", "checker-kattis.cpp"))
            # The limits in config.yaml alone: with them in problem.yaml, Hydro's import writes
            # config.yaml again, with the limits as float strings.
            self.assertEqual(yaml.safe_load(package["problem.yaml"]), {"title": "Quillbridge", "tag": []})
            self.assertEqual(yaml.safe_load(package["testdata/config.yaml"]), {
                "type": "default", "time": "1000ms", "memory": "256m", "checker_type": "kattis",
                "checker": "checker-kattis.cpp",
                "cases": [{"input": f"{i:02}.in", "output": f"{i:02}.out"} for i in range(1, 5)]})
            self.assertIn(b"\n#   04.in: set/nested/group/t10\n", package["testdata/config.yaml"])
        elif fmt == "syzoj":
            self.assertEqual(package["spj_cpp17.cpp"], built("single", "checker-syzoj.cpp"))
            self.assertEqual(yaml.safe_load(package["data.yml"]), {
                "subtasks": [{"score": 100, "type": "sum", "cases": ["01", "02", "03", "04"]}],
                "inputFile": "#.in", "outputFile": "#.ans",
                "specialJudge": {"language": "cpp17", "fileName": "spj_cpp17.cpp"}})
        elif fmt == "hustoj":
            item = ET.fromstring(package["quillbridge.xml"]).find("item")
            self.assertEqual([(e.tag, e.attrib, e.text) for e in item if e.tag in ("title", "time_limit",
                                                                                   "memory_limit")],
                             [("title", {}, "Quillbridge"), ("time_limit", {"unit": "s"}, "1"),
                              ("memory_limit", {"unit": "mb"}, "256")])
            self.assertEqual([(e.tag, e.get("name")) for e in item if e.tag.startswith("test_")],
                             [(side, f"{i:02}") for i in range(1, 5) for side in ("test_input", "test_output")])
            spj = item.findall("spj")
            self.assertEqual([e.attrib for e in spj], [{"language": "C++"}])
            self.assertEqual(spj[0].text.encode(), built("single", "checker-hustoj.cpp"))
        else:
            self.assertEqual(package["checker"], built("checker"))

    def check_input_validator(self, source, inputs):
        """Compiled as problemtools does, it takes every exported input and
        refuses one the checker could not read its count from."""
        with self.subTest("input validator"), tempfile.TemporaryDirectory() as d:
            if ARGS.cxx is None:
                self.skipTest("no --cxx to compile it with")
            with open(os.path.join(d, "validate.cpp"), "wb") as f:
                f.write(source)
            exe = os.path.join(d, "validate")
            built = subprocess.run([ARGS.cxx, "-std=c++17", "-O2", "-o", exe, os.path.join(d, "validate.cpp")],
                                   capture_output=True)
            self.assertEqual(built.returncode, 0, built.stderr)
            rows = [(i, 42) for i in inputs] + [(b, 43) for b in (b"", b"1\n", b"1 x\n", b"1 2147483648\n")]
            for data, status in rows:
                self.assertEqual(subprocess.run([exe], input=data, capture_output=True).returncode, status, data)

    def test_the_same_tests_make_the_same_archive(self):
        for fmt in ("kilonova", "legacy", "kattis", "hydro", "syzoj", "hustoj"):
            with self.subTest(fmt):
                got = []
                outputs = {"legacy": ("a", "b"), "hustoj": ("a.xml", "b.xml")}.get(fmt, ("a.zip", "b.zip"))
                for output in (fmt + o for o in outputs):
                    self.assertEqual(run("export", ["--to", fmt, "--output", output, SET], self.d)[1], 0)
                    got.append(package_files(os.path.join(self.d, output))[0].popitem()[1]
                               if fmt == "hustoj" else package_files(os.path.join(self.d, output)))
                self.assertEqual(got[0], got[1])


# Refusals and failures. Each row: what is added to the row's directory
# (files), the arguments, the exit status, what stderr holds, and every
# path left in the directory beside the set's ("out/..." and so on).
FAULTY = {"set/zz-bad-input/quillbridge.in": b"x 1\n", "set/zz-bad-input/quillbridge.ok": b"a\n",
          "set/zz-no-reference/quillbridge.in": b"1 1\n"}
FAULTY_REPORT = ("set/zz-bad-input: 0 Fisier de intrare invalid!: quillbridge.in does not begin with two integers "
                 "in the 32-bit range\n"
                 "set/zz-no-reference: 0 Nu exista fisier de referinta!: the reference quillbridge.ok is missing "
                 "or not a readable regular file\n"
                 "6 tests checked, 4 pass, 2 faulty\n")
LEGACY_OF_5 = ["out", "out/checker"] + [f"out/{i:02}" for i in range(1, 6)] + [
    f"out/{i:02}/quillbridge.{r}" for i in range(1, 6) for r in ("in", "ok")]
LEGACY_OF_4 = ["out", "out/checker"] + [f"out/{i:02}" for i in range(1, 5)] + [
    f"out/{i:02}/quillbridge.{r}" for i in range(1, 5) for r in ("in", "ok")]

REFUSAL_ROWS = [
    ("faulty_set_stops", FAULTY, ["--to", "legacy", "--output", "out", "set"], 1,
     WARN + "export: nothing written: 2 faulty tests (--skip-faulty exports the others; --force exports every test "
     "that has both its files, faulty ones too)\n", [], FAULTY_REPORT),
    ("faulty_set_with_skip_faulty_writes_the_others", FAULTY,
     ["--to", "legacy", "--output", "out", "--skip-faulty", "set"], 0,
     WARN + "export: left out set/zz-bad-input: faulty\nexport: left out set/zz-no-reference: faulty\n", LEGACY_OF_4,
     FAULTY_REPORT + "".join(f"set/{t} -> {i:02}\n" for i, t in enumerate(SET_TESTS, start=1))
     + "out: 4 tests as legacy\n"),
    ("faulty_set_with_force_writes_what_has_both_files", FAULTY,
     ["--to", "legacy", "--output", "out", "--force", "set"], 0,
     WARN + "export: left out set/zz-no-reference: quillbridge.ok is missing\n", LEGACY_OF_5,
     FAULTY_REPORT + "".join(f"set/{t} -> {i:02}\n" for i, t in enumerate(SET_TESTS + ["zz-bad-input"], start=1))
     + "out: 5 tests as legacy\n"),
    ("existing_output", {"out/keep": b"mine\n"}, ["--to", "legacy", "--output", "out", "set"], 2,
     "export: out exists and is not empty: name another output, or --replace it\n", ["out", "out/keep"], ""),
    ("existing_zip", {"out.zip": b"mine\n"}, ["--to", "kilonova", "--output", "out.zip", "set"], 2,
     "export: out.zip exists and is not empty: name another output, or --replace it\n", ["out.zip"], ""),
    ("existing_zip_replaced", {"out.zip": b"mine\n"}, ["--to", "kilonova", "--output", "out.zip", "--replace", "set"],
     0, WARN, ["out.zip"], None),
    ("existing_output_replaced", {"out/keep": b"mine\n"},
     ["--to", "legacy", "--output", "out", "--replace", "set"], 0, "", LEGACY_OF_4, None),
    ("empty_output_folder_is_used", {"out/": b""}, ["--to", "legacy", "--output", "out", "set"], 0, "",
     LEGACY_OF_4, None),
    ("output_inside_the_tests", {}, ["--to", "legacy", "--output", "set/out", "--replace", "set"], 2,
     "export: set/out: the output would be in or around the tests set; name another\n", [], ""),
    ("output_around_the_tests", {}, ["--to", "legacy", "--output", ".", "--replace", "set"], 2,
     "export: .: the output would be in or around the tests set; name another\n", [], ""),
    ("kilonova_needs_a_zip", {}, ["--to", "kilonova", "--output", "out", "set"], 2,
     "export: a Kilonova archive is a .zip: name an --output ending in .zip\n", [], ""),
    ("hustoj_needs_an_xml", {}, ["--to", "hustoj", "--output", "out", "set"], 2,
     "export: an FPS file is XML: name an --output ending in .xml\n", [], ""),
    # Polygon makes its own packages: export reads them and does not write one.
    ("unknown_format", {}, ["--to", "polygon", "set"], 2,
     "export: error: argument --to: 'polygon': polygon packages are read, not written", [], ""),
    ("no_tests", {"empty/": b""}, ["--to", "legacy", "--output", "out", "empty"], 2,
     "export: empty: no test directory (one holding quillbridge.in), package or task folder found in it\n",
     ["empty"], ""),
]


class Refusals(Row):
    def test_rows(self):
        for name, files, args, status, err, left, out in REFUSAL_ROWS:
            with self.subTest(name):
                d = tempfile.mkdtemp(dir=self.d)
                shutil.copytree(os.path.join(self.d, SET), os.path.join(d, SET))
                for path, data in files.items():
                    if path.endswith("/"):
                        os.makedirs(os.path.join(d, path))
                    else:
                        lay_out(d, {path: data})
                before = tree(os.path.join(d, SET))
                got_out, got_status, got_err = run("export", args, d)
                self.assertEqual(got_status, status, got_err)
                self.assertEqual(got_err if err else "", err) if not err.startswith("export: error") \
                    else self.assertIn(err, got_err)
                if out is not None:
                    self.assertEqual(got_out, out)
                self.assertEqual(sorted(p for p in tree(d) if p != SET and not p.startswith(SET + "/")),
                                 sorted(left))
                self.assertEqual(tree(os.path.join(d, SET)), before, "export wrote into the tests")

    def test_unwritable_output(self):
        # Nothing, not even root, makes a file in /sys.
        out, status, err = run("export", ["--to", "legacy", "--output", "/sys/quillbridge-export-test", SET], self.d)
        self.assertEqual(status, 2)
        self.assertEqual(err[:len(WARN)], WARN)
        self.assertRegex(err[len(WARN):], r"^export: /sys/quillbridge-export-test: cannot write the package: .*\n$")
        self.assertFalse(os.path.lexists("/sys/quillbridge-export-test"))


# An export killed between two of its writes: QUILLBRIDGE_EXPORT_STOP_AFTER
# stops it after its Nth file (or once the new package has taken the
# output's name: "swapped"), and the row kills it there with SIGKILL, which
# nothing can catch. Nothing is then under the output's name, or the old
# output is whole, or the new one: only a hidden temporary sibling is left.
class Interrupted(Row):
    def test_rows(self):
        for fmt, output, existing, stop in (("legacy", "out", None, "3"), ("kilonova", "out.zip", None, "3"),
                                            ("legacy", "out", {"out/keep": b"mine\n"}, "3"),
                                            ("legacy", "out", {"out/keep": b"mine\n"}, "swapped")):
            with self.subTest(f"{fmt}_{'replacing' if existing else 'new'}_{stop}"):
                d = tempfile.mkdtemp(dir=self.d)
                shutil.copytree(os.path.join(self.d, SET), os.path.join(d, SET))
                lay_out(d, existing or {})
                argv = [os.path.join(ARGS.bin, "export"), "--to", fmt, "--output", output, SET]
                if existing:
                    argv.insert(1, "--replace")
                # Its scratch folder, which a killed process leaves, goes with the row's.
                scratch = tempfile.mkdtemp(dir=self.d)
                p = subprocess.Popen(argv, cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, QUILLBRIDGE_EXPORT_STOP_AFTER=stop, TMPDIR=scratch))
                _, how = os.waitpid(p.pid, os.WUNTRACED)
                self.assertTrue(os.WIFSTOPPED(how), f"the export ended before its step {stop}")
                p.kill()
                self.assertEqual(p.wait(), -signal.SIGKILL)
                left = sorted(os.listdir(d))
                names = [n for n in left if n not in (SET, output)]
                self.assertEqual(len(names), 1, left)
                self.assertTrue(names[0].startswith(f".{output}.partial-"), left)
                if stop == "swapped":
                    self.assertEqual(sorted(tree(os.path.join(d, output))),
                                     sorted(p[len("out/"):] for p in LEGACY_OF_4[1:]))
                    self.assertEqual(tree(os.path.join(d, names[0])), {"keep": b"mine\n"})
                elif existing:
                    self.assertEqual(tree(os.path.join(d, output)), {"keep": b"mine\n"})
                else:
                    self.assertNotIn(output, left)


class EachPairOnce(Row):
    def test_a_case_listed_again_is_graded_once(self):
        """SYZOJ grades a case listed in three subtasks three times, and so
        each is a test; the self-check starts the checker once for the pair."""
        lay_out(self.d, {"s/1.in": b"1 1\n", "s/1.out": b"a\n", "s/2.in": b"1 1\n", "s/2.out": b"b\n",
                         "s/data.yml": b"subtasks:\n- {score: 50, type: sum, cases: [1, 2, 1]}\n"
                                       b"- {score: 50, type: sum, cases: [1]}\n"
                                       b"inputFile: '#.in'\noutputFile: '#.out'\n"})
        log = os.path.join(self.d, "calls")
        counting = os.path.join(self.d, "counting-checker")
        with open(counting, "w") as f:
            f.write(f"#!/bin/sh\necho x >> '{log}'\nexec '{os.path.join(ARGS.bin, 'checker')}'\n")
        os.chmod(counting, 0o755)
        out, status, err = run("check-tests", ["--checker", counting, "s"], self.d)
        self.assertEqual((out, status, err), ("4 tests checked, 4 pass, 0 faulty\n", 0, ""))
        with open(log) as f:
            self.assertEqual(len(f.read().splitlines()), 2)


class Usage(Row):
    def test_rows(self):
        usage = ("usage: export --to FORMAT [--output DIR_OR_ZIP] [--force | --skip-faulty] [--replace] [OPTION...] "
                 "TESTS...\n")
        bad_to = usage + "export: error: argument --to: "
        rows = [
            (["--version"], f"export quillbridge-checker {ARGS.version}\n", 0, ""),
            (["--help"], usage, 0, ""),
            ([], "", 2, usage),
            (["--to", "legacy"], "", 2, usage),
            (["--force", "--skip-faulty", "--to", "legacy", "set"], "", 2,
             usage + "export: error: argument --skip-faulty: not allowed with argument --force\n"),
            (["--to", "domjudge", "set"], "", 2,
             bad_to + "'domjudge' is a grader: DOMjudge imports the format kattis (--to kattis)\n"),
            (["--to", "TPS", "set"], "", 2, bad_to + "'TPS' is a grader: TPS imports the format cms (--to cms)\n"),
            (["--to", "Kattis", "set"], "", 2, bad_to + "'Kattis': formats are named in lower case: --to kattis\n"),
            (["--to", "polygon", "set"], "", 2,
             bad_to + "'polygon': polygon packages are read, not written; the formats: legacy, kattis, cms, kilonova, "
             "hydro, syzoj, hustoj\n"),
            (["--to", "zip", "set"], "", 2,
             bad_to + "'zip' is not a format (legacy, kattis, cms, kilonova, hydro, syzoj, hustoj); docs/cards.md "
             "says which one each grader takes, or how to plug it in by hand\n"),
        ]
        for args, out, status, err in rows:
            with self.subTest(" ".join(args) or "no_arguments"):
                got_out, got_status, got_err = run("export", args, self.d)
                self.assertEqual(got_status, status)
                self.assertEqual(got_out[:len(out)] if out else got_out, out)
                self.assertEqual(got_err[:len(err)] if err else got_err, err)


# The ways a test set can be lost, doubled or half read, one row each: what is laid out (a dict of files,
# folders as "NAME/", Link(TARGET) for a symbolic link; or a function of the
# row's directory), the program and its arguments (run in that directory),
# the exact stdout, exit status and stderr, and, for an export, the package
# (its name and every file in it, and files whose bytes are checked).
class Link:
    def __init__(self, target):
        self.target = target


def build(d, files):
    for name, data in files.items():
        path = os.path.join(d, name)
        if name.endswith("/"):
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(data, Link):
            os.symlink(data.target, path)
        else:
            with open(path, "wb") as f:
                f.write(data)


def legacy(folder, inp=b"1 1\n", ok=b"a\n"):
    return {f"{folder}/quillbridge.in": inp, f"{folder}/quillbridge.ok": ok}


BAD = b"x 1\n"
BAD_INPUT = "0 Fisier de intrare invalid!: quillbridge.in does not begin with two integers in the 32-bit range"


def central(data, field, pack, value, member=None):
    """The zip's bytes with a field of its central directory changed, in
    every entry (or in `member`'s): a header that lies, made by hand."""
    data = bytearray(data)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", data, at + 28)[0]
        if member is None or data[at + 46:at + 46 + length] == member:
            old = struct.unpack_from(pack, data, at + field)[0]
            struct.pack_into(pack, data, at + field, value(old) if callable(value) else value)
        at = data.find(b"PK\x01\x02", at + 46)
    return bytes(data)


def zip_bytes(files, method=zipfile.ZIP_DEFLATED):
    with tempfile.TemporaryFile() as f:
        with zipfile.ZipFile(f, "w", method) as z:
            for name, data in files.items():
                z.writestr(name, data)
        f.seek(0)
        return f.read()


def zip_file(name, files, *patches, method=zipfile.ZIP_DEFLATED):
    def lay(d):
        data = zip_bytes(files, method)
        for patch in patches:
            data = central(data, *patch)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    return lay


ZIP_TEST = legacy("t")
LEGACY_1 = ["checker", "01/quillbridge.in", "01/quillbridge.ok"]
LEGACY_2 = LEGACY_1 + ["02/quillbridge.in", "02/quillbridge.ok"]
NOT_GRADED = "export: t/input/input{}.txt: not graded: task.yaml's n_input is 2\n"
# An answer of 4 MiB and 2 bytes: 5 MiB, rounded up.
BIG_ANSWER = legacy("x/b", b"1 %d\n" % ((2 << 20) + 1), b"a\n" * ((2 << 20) + 1))


def alias_list(case):
    """A YAML flow list of 1000 cases, the first anchored, the others its alias."""
    return b"[" + b", ".join([b"&c " + case] + [b"*c"] * 999) + b"]"


def sparse_input(folder, size):
    """A legacy test whose input is `size` bytes, "1 1" and then a hole."""
    def lay(d):
        build(d, legacy(folder))
        os.truncate(os.path.join(d, folder, "quillbridge.in"), size)
    return lay


def hundred(n):
    """n legacy tests x/tNNN."""
    return {k: v for i in range(n) for k, v in legacy(f"x/t{i:03}").items()}


def exported(n, name, output, fmt):
    """export's standard output for hundred(n) exported as `name`."""
    return (f"{n} tests checked, {n} pass, 0 faulty\n" + "".join(f"x/t{i:03} -> {name.format(i + 1)}\n" for i in range(n))
            + f"{output}: {n} tests as {fmt}\n")


CASES = [
    dict(name="a_test_folder_that_is_a_link", lay={**legacy("x/real"), **legacy("t", BAD), "x/link": Link("../t")},
         args=["x"], out=f"x/link: {BAD_INPUT}\n2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="a_kattis_data_secret_that_is_a_link",
         lay={"p/problem.yaml": b"name: x\n", "s/1.in": b"1 2\n", "s/1.ans": b"a\n", "p/data/secret": Link("../../s")},
         args=["p"], out="p/data/secret/1.in: 0 Fisier de iesire vid!: the reference has 1 line, the count in 1.in "
                         "is 2\n1 test checked, 0 pass, 1 faulty\n", status=1),
    dict(name="a_link_loop", lay={**legacy("x/t"), "x/t/back": Link("..")}, args=["x"], out="", status=2,
         err="check-tests: x/t/back: a symbolic link loop: it leads back to x\n"),
    dict(name="one_folder_through_two_links", lay={**legacy("t"), "x/a": Link("../t"), "x/b": Link("../t")},
         args=["x"], out="1 test checked, 1 pass, 0 faulty\n", status=0, err="check-tests: x/b is x/a, read once\n"),
    dict(name="one_input_shared_by_two_tests",
         lay={**legacy("x/a"), "x/b/quillbridge.in": Link("../a/quillbridge.in"), "x/b/quillbridge.ok": b"b\n"},
         args=["x"], out="2 tests checked, 2 pass, 0 faulty\n", status=0),
    dict(name="a_folder_that_cannot_be_listed", lay={**legacy("x/ok"), **legacy("x/locked")}, locked="x/locked",
         args=["x"], out="", status=2, err="check-tests: x/locked: cannot list the folder: Permission denied\n"),
    dict(name="a_link_to_nothing", lay={**legacy("x/t"), "x/gone": Link("../nowhere")}, args=["x"],
         out="1 test checked, 1 pass, 0 faulty\n", status=0,
         err="check-tests: warning: x/gone: a symbolic link to nothing, skipped\n"),
    dict(name="a_path_without_tests_beside_one_with", lay={**legacy("t"), "empty/": b""}, args=["t", "empty"],
         out="", status=2,
         err="check-tests: empty: no test directory (one holding quillbridge.in), package or task folder found "
             "in it\n"),
    dict(name="a_negative_count", lay=legacy("t", b"1 -1\n"), args=["t"], out="1 test checked, 1 pass, 0 faulty\n",
         status=0, err=ZERO_COUNT.replace("count is 0", "count is -1").format(prog="check-tests", name="t")),
    dict(name="a_checker_that_prints_nothing", lay=legacy("t"), args=["--checker", "/bin/true", "t"], out="",
         status=2, err=re.compile(r"^check-tests: /\S*true: printed no verdict on t\n$")),
    dict(name="a_checker_that_is_no_program", lay=legacy("t"), args=["--checker", "t/quillbridge.in", "t"], out="",
         status=2, err=re.compile(r"^check-tests: /\S*/t/quillbridge\.in: not an executable file, so not the "
                                  r"checker\n$")),
    dict(name="tests_below_a_test", lay={**legacy("x"), **legacy("x/sub", BAD)}, args=["x"],
         out=f"x/sub: {BAD_INPUT}\n2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="legacy_tests_beside_data_sample",
         lay={"x/data/sample/1.in": b"1 1\n", "x/data/sample/1.ans": b"a\n", **legacy("x/t1"), **legacy("x/t2", BAD)},
         args=["x"], out=f"x/t2: {BAD_INPUT}\n3 tests checked, 2 pass, 1 faulty\n", status=1),
    dict(name="a_test_with_stray_input_and_output_folders", lay={**legacy("x", BAD), "x/input/": b"", "x/output/": b""},
         args=["x"], out=f"x: {BAD_INPUT}\n1 test checked, 0 pass, 1 faulty\n", status=1),
    dict(name="a_kattis_package_and_a_cms_task_in_one_folder",
         lay={"x/problem.yaml": b"name: x\n", "x/data/secret/1.in": b"1 1\n", "x/data/secret/1.ans": b"a\n",
              "x/task.yaml": b"n_input: 1\n", "x/input/input0.txt": BAD, "x/output/output0.txt": b"a\n"},
         args=["x"], out="x/input/input0.txt: 0 Fisier de intrare invalid!: input0.txt does not begin with two "
                         "integers in the 32-bit range\n2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="a_kilonova_archive_and_a_legacy_test_in_one_folder",
         lay={"x/grader.properties": b"test_name=x\n", **legacy("x")}, args=["x"], out="", status=2,
         err="check-tests: x: read as kilonova (grader.properties) and as legacy (quillbridge.in or quillbridge.ok), "
             "which would read the same files: move one out\n"),
    dict(name="a_reference_without_its_input", lay={"x/t/quillbridge.ok": b"a\n"}, args=["x"],
         out="x/t: no input: x/t/quillbridge.in is missing\n1 test checked, 0 pass, 1 faulty\n", status=1),
    dict(name="force_names_the_test_it_leaves_out", lay={"x/t/quillbridge.ok": b"a\n", **legacy("x/u")},
         program="export", args=["--to", "legacy", "--output", "out", "--force", "x"],
         out="x/t: no input: x/t/quillbridge.in is missing\n2 tests checked, 1 pass, 1 faulty\nx/u -> 01\n"
             "out: 1 test as legacy\n", status=0,
         err="export: left out x/t: no input: x/t/quillbridge.in is missing\n", package=("out", LEGACY_1)),
    dict(name="a_kilonova_test_with_two_references",
         lay=zip_file("k.zip", {"grader.properties": b"test_name=x\n", "1.in": b"1 1\n", "1.ok": b"a\n", "1.out": b"a\n"}),
         args=["k.zip"], out="", status=2,
         err='check-tests: k.zip: Kilonova refuses the archive (Multiple output files for test "1"): k.zip:1.ok and '
             'k.zip:1.out\n'),
    dict(name="replace_where_no_swap_can_be_made", lay={**legacy("x"), "out/keep": b"mine\n"}, program="export",
         env={"QUILLBRIDGE_EXPORT_NO_SWAP": "1"}, args=["--to", "legacy", "--output", "out", "--replace", "x"],
         out="1 test checked, 1 pass, 0 faulty\n", status=2,
         err="export: out: this system cannot swap a package with another in one step, so it is not replaced: "
             "remove it first, or name another output\n", package=("out", ["keep"], {"keep": b"mine\n"})),
    dict(name="overlapping_paths", lay={**legacy("x/1"), **legacy("x/2")}, program="export",
         args=["--to", "legacy", "--output", "out", "x", "x/1", "./x"],
         out="2 tests checked, 2 pass, 0 faulty\nx/1 -> 01\nx/2 -> 02\nout: 2 tests as legacy\n", status=0,
         err="export: x/1 is x/1, read once\nexport: ./x is x, read once\n", package=("out", LEGACY_2)),
    dict(name="cms_n_input_below_the_tests", program="export", args=["--to", "legacy", "--output", "out", "t"],
         lay={"t/task.yaml": b"n_input: 2\n", **{f"t/{s}/{s}{i}.txt": b"1 1\n" for i in range(4) for s in ("input", "output")}},
         out="2 tests checked, 2 pass, 0 faulty\nt/input/input0.txt -> 01\nt/input/input1.txt -> 02\n"
             "out: 2 tests as legacy\n", status=0, err=NOT_GRADED.format(2) + NOT_GRADED.format(3),
         package=("out", LEGACY_2)),
    dict(name="cms_n_input_past_the_tests",
         lay={"t/task.yaml": b"n_input: 2\n", "t/input/input0.txt": b"1 1\n", "t/output/output0.txt": b"a\n"},
         args=["t"], out="t/input/input1.txt: no input and no reference: t/input/input1.txt and "
                         "t/output/output1.txt are missing, and task.yaml's n_input is 2\n"
                         "2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="cms_without_n_input", lay={"t/task.yaml": b"name: x\n", "t/input/input0.txt": b"1 1\n"}, args=["t"],
         out="", status=2, err="check-tests: t/task.yaml: no n_input, and no gen/GEN to count the tests from, so "
                               "CMS cannot know how many tests it grades\n"),
    dict(name="a_task_yaml_that_is_no_yaml", lay={"t/task.yaml": b"n_input: [\n", "t/input/input0.txt": b"1 1\n"},
         args=["t"], out="", status=2, err=re.compile(r"^check-tests: t/task\.yaml: not YAML that the graders read: .*\n$")),
    dict(name="a_grader_properties_line_without_equals",
         lay={"k/grader.properties": b"# fine\ntest_name=x\ntime 1\n", "k/1.in": b"1 1\n", "k/1.ok": b"a\n"},
         args=["k"], out="", status=2, err="check-tests: k/grader.properties: line 3 has no '=', so Kilonova refuses "
                                           "the archive (Invalid properties file)\n"),
    dict(name="a_grader_properties_key_kilonova_does_not_read",
         lay={"k/grader.properties": b"timelimit=1\n", "k/1.in": b"1 1\n", "k/1.ok": b"a\n"}, args=["k"], out="",
         status=2, err="check-tests: k/grader.properties: line 1: timelimit is no key Kilonova reads, so it refuses "
                       "the archive\n"),
    dict(name="a_zip_whose_headers_claim_8_gib", lay=zip_file("b.zip", ZIP_TEST, (24, "<I", 0xFFFFFFFF)),
         args=["b.zip"], out="", status=2, err="check-tests: b.zip: its members would unpack to 8589934590 bytes, "
                                              "more than the 4096 MiB this reads (--max-archive-size)\n"),
    dict(name="a_zip_over_a_smaller_cap", lay=zip_file("b.zip", legacy("t", ok=bytes(3 << 20))),
         args=["--max-archive-size", "2", "b.zip"], out="", status=2,
         err="check-tests: b.zip: its members would unpack to 3145732 bytes, more than the 2 MiB this reads "
             "(--max-archive-size)\n"),
    dict(name="a_zip_of_too_many_members", lay=zip_file("m.zip", {**ZIP_TEST, "t/notes": b""}),
         args=["--max-archive-members", "2", "m.zip"], out="", status=2,
         err="check-tests: m.zip: 3 members, more than the 2 this reads (--max-archive-members)\n"),
    dict(name="an_encrypted_member", lay=zip_file("e.zip", ZIP_TEST, (8, "<H", lambda f: f | 1, b"t/quillbridge.in")),
         args=["e.zip"], out="", status=2,
         err="check-tests: e.zip:t/quillbridge.in: an encrypted member, which this cannot read\n"),
    dict(name="a_deflate64_member", lay=zip_file("f.zip", ZIP_TEST, (10, "<H", 9, b"t/quillbridge.ok")),
         args=["f.zip"], out="", status=2,
         err="check-tests: f.zip:t/quillbridge.ok: compressed with Deflate64, which this cannot read (Deflate, "
             "bzip2, LZMA or stored can be)\n"),
    dict(name="a_member_name_that_is_not_utf8",
         lay=lambda d: open(os.path.join(d, "n.zip"), "wb").write(
             central(zip_bytes({"t/x.in": b"1 1\n"}), 8, "<H", lambda f: f | 0x800).replace(b"t/x.in", b"t/\xff.in")),
         args=["n.zip"], out="", status=2,
         err="check-tests: n.zip: a member's name is marked as UTF-8 and is not (invalid start byte at byte 2): "
             "cannot name it\n"),
    dict(name="a_member_whose_bytes_fail_its_crc",
         lay=lambda d: open(os.path.join(d, "c.zip"), "wb").write(
             zip_bytes(ZIP_TEST, zipfile.ZIP_STORED).replace(b"1 1\n", b"1 2\n")),
         args=["c.zip"], out="", status=2,
         err="check-tests: c.zip:t/quillbridge.in: cannot read it: Bad CRC-32 for file 't/quillbridge.in'\n"),
    dict(name="a_zip_of_legacy_tests", lay=zip_file("z.zip", {**legacy("t1"), **legacy("t2", BAD)}),
         args=["z.zip"], out=f"z.zip:t2: {BAD_INPUT}\n2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="a_name_that_is_not_utf8_to_a_strict_stdout", lay=legacy("x/t\udcff"), program="export",
         env={"PYTHONIOENCODING": "utf-8:strict", "LC_ALL": "C"}, args=["--to", "kattis", "--output", "out", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx/t\udcff -> data/secret/01\nout: 1 test as kattis\n", status=0,
         package=("out", kattis_files(1), {"data/secret/01.desc": b"exported from x/t\\xff\n"})),
    dict(name="digits_that_are_not_ascii", lay={**legacy("x/t\u00b2"), **legacy("x/t10"), **legacy("x/t2")},
         program="export", args=["--to", "legacy", "--output", "out", "x"],
         out="3 tests checked, 3 pass, 0 faulty\nx/t2 -> 01\nx/t10 -> 02\nx/t\u00b2 -> 03\nout: 3 tests as legacy\n",
         status=0, package=("out", LEGACY_2 + ["03/quillbridge.in", "03/quillbridge.ok"])),
    dict(name="a_full_scratch_disk", lay=legacy("x"), fsize=1, args=["x"], out="", status=2,
         err=re.compile(r"^check-tests: /.*/quillbridge\.in: cannot write the scratch copy of x: File too large\n$")),
    dict(name="a_full_stdout", lay=legacy("x"), stdout="/dev/full", args=["x"], out="", status=2,
         err="check-tests: standard output: No space left on device\n"),
    dict(name="a_count_of_0", lay=legacy("x", b"1 0\n", b""), args=["x"], out="1 test checked, 1 pass, 0 faulty\n",
         status=0, err=ZERO_COUNT.format(prog="check-tests", name="x")),
    dict(name="a_broken_data_yml", lay={"s/data.yml": b"subtasks: [ {score: 100, cases: [1]\n", **legacy("s/t")},
         args=["s"], out="", status=2,
         err=re.compile(r"^check-tests: s/data\.yml: not YAML that the graders read: .*\n$")),
    dict(name="an_fps_file_whose_doctype_declares_an_entity",
         lay={"x.xml": b'<?xml version="1.0"?>\n<!DOCTYPE fps [<!ENTITY a "aaaa">]>\n<fps><item/></fps>\n'},
         args=["x.xml"], out="", status=2,
         err="check-tests: x.xml: a DOCTYPE with declarations ([...]), which this format has no use for (they may "
             "declare entities)\n"),
    dict(name="an_fps_file_in_an_encoding_expat_does_not_read",
         lay={"x.xml": b'<?xml version="1.0" encoding="GBK"?>\n<fps><item/></fps>\n'}, args=["x.xml"], out="",
         status=2, err="check-tests: x.xml: its encoding cannot be read here (multi-byte encodings are not "
                       "supported): save it as UTF-8\n"),
    dict(name="a_polygon_problem_xml_named_as_an_fps_file", lay={"p/problem.xml": b"<problem/>\n"},
         args=["p/problem.xml"], out="", status=2,
         err="check-tests: p/problem.xml: a Polygon problem.xml, not an FPS file: name the package's folder instead\n"),
    dict(name="an_fps_file_over_the_cap", lay={"x.xml": FPS_ODD + b" " * (1 << 20)},
         args=["--max-archive-size", "1", "x.xml"], out="", status=2,
         err=f"check-tests: x.xml: {len(FPS_ODD) + (1 << 20)} bytes, more than the 1 MiB this reads "
             "(--max-archive-size)\n"),
    dict(name="hustoj_refuses_a_control_byte", lay=legacy("x", ok=b"a\x01\n"), program="export",
         args=["--to", "hustoj", "--output", "h.xml", "x"], out="1 test checked, 1 pass, 0 faulty\n", status=2,
         err="export: x/quillbridge.ok holds the control byte 0x01 at byte 1, which XML 1.0 cannot carry: not "
             "exported to HUSTOJ\n"),
    dict(name="hustoj_refuses_what_is_not_utf8", lay=legacy("x", ok=b"a\xff\n"), program="export",
         args=["--to", "hustoj", "--output", "h.xml", "x"], out="1 test checked, 1 pass, 0 faulty\n", status=2,
         err="export: x/quillbridge.ok is not UTF-8 (byte 1), and FPS carries a test as XML text: not exported to "
             "HUSTOJ\n"),
    dict(name="syzoj_says_where_the_limits_go", lay=legacy("x"), program="export",
         args=["--to", "syzoj", "--output", "s.zip", "--time-limit", "2", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> 01\ns.zip: 1 test as syzoj\n", status=0,
         err="export: note: SYZOJ keeps the time and memory limits in the problem's settings, not in its test data: "
             "set them there\n", package=("s.zip", ["data.yml", "spj_cpp17.cpp", "01.in", "01.ans"])),
    # Hydro's judge makes its cases by its file name rules, each subtask's
    # by id, and grades no other file; what config.yaml lists, only that.
    dict(name="hydro_cases_by_file_names", args=["h"],
         lay={"h/problem.yaml": b"title: x\n", **{f"h/testdata/{n}": BAD for n in (
             "2_10.in", "2_9.in", "c.in3", "input1.txt", "lone.in", "7.in", "input/d.in2")},
             **{f"h/testdata/{n}": b"a\n" for n in ("2_10.out", "2_9.ans", "c.ou3", "output1.txt", "lone.out",
                                                     "output/d.ou2")}},
         out="".join(f"h/testdata/{n}: {BAD_INPUT.replace('quillbridge.in', n.split('/')[-1])}\n" for n in (
             "c.in3", "input/d.in2", "input1.txt", "2_9.in", "2_10.in")) + "5 tests checked, 0 pass, 5 faulty\n",
         status=1,
         err="".join(f"check-tests: h/testdata/{n}: not graded: Hydro's judge makes no case of it, by its file name "
                     "rules\n" for n in ("7.in", "lone.in", "lone.out"))),
    dict(name="hydro_config_yaml_lists_not_every_file", args=["h"],
         lay={"h/testdata/config.yaml": b"cases: [{input: 1.in, output: 1.out}]\n",
              **{f"h/testdata/{n}": b"1 1\n" for n in ("1.in", "2.in")}, "h/testdata/1.out": b"a\n"},
         out="1 test checked, 1 pass, 0 faulty\n", status=0,
         err="check-tests: h/testdata/2.in: not graded: not listed in config.yaml\n"),
    dict(name="hydro_cases_over_subtasks", args=["h"],
         lay={"h/testdata/config.yaml": b"cases: [{input: 1.in, output: 1.out}]\n"
                                         b"subtasks: [{cases: [{input: 2.in, output: 2.out}]}]\n",
              **{f"h/testdata/{n}": b"1 1\n" for n in ("1.in", "2.in")}, "h/testdata/1.out": b"a\n",
              "h/testdata/2.out": b"a\n"},
         out="1 test checked, 1 pass, 0 faulty\n", status=0,
         err="check-tests: h/testdata/2.in: not graded: not listed in config.yaml\n"),
    dict(name="hydro_limits", lay=legacy("x"), program="export",
         args=["--to", "hydro", "--output", "h.zip", "--time-limit", "0.25", "--memory-limit", "64", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> testdata/01\nh.zip: 1 test as hydro\n", status=0,
         package=("h.zip", ["problem.yaml", "testdata/config.yaml", "testdata/checker-kattis.cpp", "testdata/01.in",
                            "testdata/01.out"]), config={"time": "250ms", "memory": "64m"}),
    dict(name="hustoj_limits", lay=legacy("x"), program="export",
         args=["--to", "hustoj", "--output", "h.xml", "--time-limit", "2.5", "--memory-limit", "512", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> 01\nh.xml: 1 test as hustoj\n", status=0,
         package=("h.xml", ["h.xml"]), fps={"time_limit": "2.5", "memory_limit": "512"}),
    # The import stores a non-empty sample as sample.in/.out, CR LF made LF,
    # and the judge runs the .in files by whole name: a-b.in before a.in.
    dict(name="hustoj_grades_the_sample", program="export",
         args=["--to", "legacy", "--output", "out", "--force", "x.xml"],
         lay={"x.xml": b'<fps><item><sample_input>1 1\r\n</sample_input><sample_output>a\r\n</sample_output>'
                       b'<test_input name="a">x 1\n</test_input><test_output name="a">b\n</test_output>'
                       b'<test_input name="a-b">x 1\n</test_input><test_output name="a-b">c\n</test_output>'
                       b'</item></fps>\n'},
         out=f"x.xml:a-b: {BAD_INPUT.replace('quillbridge', 'a-b')}\nx.xml:a: {BAD_INPUT.replace('quillbridge', 'a')}\n"
             "3 tests checked, 1 pass, 2 faulty\nx.xml:a -> 01\nx.xml:a-b -> 02\nx.xml:sample -> 03\n"
             "out: 3 tests as legacy\n", status=0,
         package=("out", LEGACY_2 + ["03/quillbridge.in", "03/quillbridge.ok"],
                  {"03/quillbridge.in": b"1 1\n", "03/quillbridge.ok": b"a\n"})),
    # A count of more digits than Python converts: faulty where the checker
    # calls the input invalid, read where its leading zeros leave it in range.
    dict(name="an_input_count_of_5000_digits_is_a_faulty_test", lay=legacy("x", b"1 " + b"9" * 5000 + b"\n"),
         args=["x"], out=f"x: {BAD_INPUT}\n1 test checked, 0 pass, 1 faulty\n", status=1),
    dict(name="an_input_count_of_5000_leading_zeros_is_read", lay=legacy("x", b"1 " + b"0" * 5000 + b"2\n"),
         args=["x"], out="x: 0 Fisier de iesire vid!: the reference has 1 line, the count in quillbridge.in is 2\n"
                         "1 test checked, 0 pass, 1 faulty\n", status=1),
    dict(name="a_polygon_test_count_of_5000_digits", args=["p"],
         lay={"p/problem.xml": b"<problem><judging><testset name='tests'><test-count>" + b"9" * 5000
                               + b"</test-count><tests><test method='manual'/></tests></testset></judging></problem>",
              "p/tests/01": b"1 1\n", "p/tests/01.a": b"a\n"}, out="", status=2,
         err=f"check-tests: p/problem.xml: test set tests says test-count {'9' * 5000} but lists 1 tests\n"),
    # Metadata that would cost what a test set never does, refused before
    # the cost: aliases that make a few KB stand for millions of cases (each
    # alias counted as the nodes it names, never expanded), a number of more
    # digits than Python converts, an entity declared in a file whatever its
    # encoding, a file read whole past --max-file-size.
    dict(name="hydro_subtasks_that_alias_one_list_of_cases", args=["h"],
         lay={"h/problem.yaml": b"title: x\n", "h/testdata/1.in": b"1 1\n", "h/testdata/1.out": b"a\n",
              "h/testdata/config.yaml": b"subtasks:\n- {cases: &l " + alias_list(b"{input: 1.in, output: 1.out}")
              + b"}\n" + b"- {cases: *l}\n" * 200},
         out="", status=2, err="check-tests: h/testdata/config.yaml: its aliases make it more than 200000 YAML nodes, "
                               "more than a test set's metadata has\n"),
    dict(name="syzoj_subtasks_that_alias_one_list_of_cases", args=["s"],
         lay={"s/1.in": b"1 1\n", "s/1.ans": b"a\n", "s/data.yml": b"inputFile: '#.in'\noutputFile: '#.ans'\n"
              b"subtasks:\n- {score: 1, type: sum, cases: &l " + alias_list(b"1") + b"}\n"
              + b"- {score: 1, type: sum, cases: *l}\n" * 1000},
         out="", status=2, err="check-tests: s/data.yml: its aliases make it more than 200000 YAML nodes, more than a "
                               "test set's metadata has\n"),
    dict(name="a_yaml_file_of_more_nodes_than_the_cap", args=["s"], env={"QUILLBRIDGE_MAX_YAML_NODES": "1000"},
         lay={"s/1.in": b"1 1\n", "s/1.ans": b"a\n", "s/data.yml": b"inputFile: '#.in'\noutputFile: '#.ans'\n"
              b"subtasks: [{score: 100, type: sum, cases: [" + b",".join([b"1"] * 1000) + b"]}]\n"},
         out="", status=2, err="check-tests: s/data.yml: more than 1000 YAML nodes, more than a test set's metadata "
                               "has\n"),
    *[dict(name=f"a_yaml_{tag}_its_tag_cannot_make", args=["t"],
           lay={"t/task.yaml": b"name: x\nn_input: " + value + b"\n", "t/input/input0.txt": b"1 1\n",
                "t/output/output0.txt": b"a\n"},
           out="", status=2, err="check-tests: t/task.yaml: not YAML that the graders read: a value its tag (!!int, "
                                 "!!float, !!bool, !!timestamp) cannot make\n")
      for tag, value in [("int", b'!!int "abc"'), ("hexadecimal_int", b'!!int "0x"'), ("empty_int", b'!!int ""'),
                         ("float", b'!!float "x"'), ("bool", b'!!bool "x"'), ("timestamp", b'!!timestamp "x"')]],
    dict(name="a_yaml_node_that_contains_itself", args=["s"],
         lay={"s/1.in": b"1 1\n", "s/1.ans": b"a\n", "s/data.yml": b"inputFile: '#.in'\noutputFile: '#.ans'\n"
              b"subtasks: &s [{score: 100, type: sum, cases: [1]}, *s]\n"},
         out="", status=2, err="check-tests: s/data.yml: a YAML node that contains itself (through an alias)\n"),
    dict(name="a_syzoj_case_of_5000_digits", args=["s"],
         lay={"s/data.yml": b"inputFile: '#.in'\noutputFile: '#.ans'\nsubtasks:\n- score: 100\n  type: sum\n"
                            b"  cases: [1, " + b"9" * 5000 + b"]\n", "s/1.in": b"1 1\n", "s/1.ans": b"a\n"},
         out="", status=2, err="check-tests: s/data.yml: line 6: an integer of more digits than the 4300 Python "
                               "converts\n"),
    # Hexadecimal: converted without Python's limit, but printed with it.
    *[dict(name=f"a_{where}_of_4000_hexadecimal_digits", args=[folder],
           lay={**lay, f"{folder}/{name}": text % (b"0x" + b"f" * 4000)},
           out="", status=2, err=f"check-tests: {folder}/{name}: line {line}: an integer of more digits than the 4300 "
                                 "Python converts\n")
      for where, folder, name, text, line, lay in [
          ("syzoj_case", "s", "data.yml", b"inputFile: '#.in'\noutputFile: '#.ans'\nsubtasks:\n- score: 100\n"
           b"  type: sum\n  cases: [%s]\n", 6, {"s/1.in": b"1 1\n", "s/1.ans": b"a\n"}),
          ("cms_n_input", "t", "task.yaml", b"name: x\nn_input: %s\n", 2,
           {"t/input/input0.txt": b"1 1\n", "t/output/output0.txt": b"a\n"})]],
    dict(name="a_cms_n_input_of_5000_digits", args=["t"],
         lay={"t/task.yaml": b"name: x\nn_input: '" + b"9" * 5000 + b"'\n", "t/input/input0.txt": b"1 1\n",
              "t/output/output0.txt": b"a\n"},
         out="", status=2, err="check-tests: t/task.yaml: n_input is a number of 5000 digits, more tests than this "
                               "reads (100000)\n"),
    dict(name="a_kilonova_value_of_5000_digits", args=["k.zip"],
         lay=zip_file("k.zip", {"grader.properties": b"score_precision=" + b"9" * 5000 + b"\n", "1.in": b"1 1\n",
                                "1.ok": b"a\n"}),
         out="", status=2, err=f"check-tests: k.zip:grader.properties: line 1: score_precision={'9' * 5000} is not a "
                               "number Kilonova reads, so it refuses the archive\n"),
    dict(name="a_test_folder_named_by_5000_digits", args=["z.zip"],
         lay=zip_file("z.zip", {**legacy("9" * 5000), **legacy("10")}),
         out="2 tests checked, 2 pass, 0 faulty\n", status=0),
    dict(name="an_fps_file_in_utf16_that_declares_an_entity", args=["u.xml"],
         lay={"u.xml": '<?xml version="1.0" encoding="UTF-16"?>\n<!DOCTYPE fps [<!ENTITY a "aaaa">]>\n<fps><item>'
                       '<test_input name="1">1 1\n</test_input><test_output name="1">&a;\n</test_output></item>'
                       '</fps>\n'.encode("utf-16")},
         out="", status=2, err="check-tests: u.xml: a DOCTYPE with declarations ([...]), which this format has no use "
                               "for (they may declare entities)\n"),
    dict(name="an_fps_file_past_max_file_size", lay={"x.xml": FPS_ODD + b" " * (1 << 20)},
         args=["--max-file-size", "1", "x.xml"], out="", status=2,
         err=f"check-tests: x.xml: {len(FPS_ODD) + (1 << 20)} bytes, more than the 1 MiB this reads of a file read "
             "whole (--max-file-size)\n"),
    dict(name="a_problem_yaml_past_max_file_size",
         lay={"p/problem.yaml": b"name: x\n" + b"#" * (1 << 20) + b"\n", "p/data/secret/1.in": b"1 1\n",
              "p/data/secret/1.ans": b"a\n"},
         args=["--max-file-size", "1", "p"], out="", status=2,
         err=f"check-tests: p/problem.yaml: {(1 << 20) + 9} bytes, more than the 1 MiB this reads of a file read "
             "whole (--max-file-size)\n"),
    *[dict(name=f"a_{what}_past_max_file_size", lay=lay, args=["--max-file-size", "1", path], out="", status=2,
           err=f"check-tests: {shown}: {(1 << 20) + 2} bytes, more than the 1 MiB this reads of a file read whole "
               "(--max-file-size)\n")
      for what, path, shown, lay in [
          ("gen_file", "t", "t/gen/GEN", {"t/task.yaml": b"name: x\n", "t/gen/GEN": b"#" * ((1 << 20) + 1) + b"\n",
                                          "t/input/input0.txt": b"1 1\n", "t/output/output0.txt": b"a\n"}),
          ("grader_properties", "k.zip", "k.zip:grader.properties",
           zip_file("k.zip", {"grader.properties": b"#" * ((1 << 20) + 1) + b"\n", "1.in": b"1 1\n",
                              "1.ok": b"a\n"}))]],
    # A limit no grader written to can keep: HUSTOJ's DECIMAL(10,3) seconds,
    # Hydro's whole milliseconds (1e-9 was written as 0 to both).
    *[dict(name=f"a_time_limit_of_{t}_is_refused", lay=legacy("x"), program="export",
           args=["--to", fmt, "--output", out, "--time-limit", t, "x"], out="", status=2,
           err=re.compile(rf"\nexport: error: argument --time-limit: '{t}' is not a limit from 0\.001 to 9999999\.999 "
                          r"seconds \(what the graders take\)\n\Z"))
      for t, fmt, out in (("1e308", "hydro", "h.zip"), ("1e-9", "hydro", "h.zip"), ("1e-9", "hustoj", "h.xml"),
                          ("nan", "kattis", "k"))],
    dict(name="a_memory_limit_past_hustojs_int_is_refused", lay=legacy("x"), program="export",
         args=["--to", "hustoj", "--output", "h.xml", "--memory-limit", "2147483648", "x"], out="", status=2,
         err=re.compile(r"\nexport: error: argument --memory-limit: '2147483648' is not a limit from 1 to 2147483647 "
                        r"MiB \(what the graders take\)\n\Z")),
    # What Hydro's judge refuses by default: more than 100 cases, more than
    # 60 s in all; at both edges, no note.
    dict(name="hydro_at_its_judges_case_and_time_caps", lay=hundred(100), program="export",
         args=["--to", "hydro", "--output", "h.zip", "--time-limit", "0.6", "x"],
         out=exported(100, "testdata/{:03}", "h.zip", "hydro"), status=0, err="export: 100/100 checked\n"),
    dict(name="hydro_past_its_judges_case_cap", lay=hundred(101), program="export",
         args=["--to", "hydro", "--output", "h.zip", "--time-limit", "0.5", "x"],
         out=exported(101, "testdata/{:03}", "h.zip", "hydro"), status=0,
         err="export: 100/101 checked\nexport: 101/101 checked\nexport: note: 101 cases, and Hydro's judge refuses a problem of more than 100 by default (\"Too many "
             "testcases\"): raise its testcases_max setting before the contest\n"),
    dict(name="hydro_past_its_judges_total_time", lay=hundred(2), program="export",
         args=["--to", "hydro", "--output", "h.zip", "--time-limit", "30.001", "x"],
         out=exported(2, "testdata/{:02}", "h.zip", "hydro"), status=0,
         err="export: note: 2 cases of 30001ms are 60.002 s in all, and Hydro's judge refuses a problem of more than 60 s "
             "by default (\"Total time limit longer than 60s\"): raise its total_time_limit setting before the "
             "contest\n"),
    # The zip stores the tests as they are: past Hydro's default upload, a
    # note (an input of 256 MiB less a byte, sparse, and an answer of 2).
    dict(name="hydro_past_its_servers_upload", lay=sparse_input("x", (256 << 20) - 1), program="export",
         args=["--to", "hydro", "--output", "h.zip", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> testdata/01\nh.zip: 1 test as hydro\n", status=0,
         err=f"export: note: the tests are {(256 << 20) + 1} bytes, and Hydro's server takes an upload of at most "
             "256 MiB by default: raise its server.upload setting before the import\n"),
    dict(name="hydro_at_its_servers_upload", lay=sparse_input("x", (256 << 20) - 2), program="export",
         args=["--to", "hydro", "--output", "h.zip", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> testdata/01\nh.zip: 1 test as hydro\n", status=0),
    # A test past 2 GiB is a Zip64 member (it ended the export with zipfile's error).
    dict(name="a_zip_member_past_2_gib", lay=sparse_input("x", 1 << 31), program="export",
         args=["--to", "hydro", "--output", "h.zip", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> testdata/01\nh.zip: 1 test as hydro\n", status=0,
         err=f"export: note: the tests are {(1 << 31) + 2} bytes, and Hydro's server takes an upload of at most "
             "256 MiB by default: raise its server.upload setting before the import\n"),
    # A package is uploaded: its comments name a test from the folder given, not from /.
    dict(name="comments_name_an_absolute_path_from_its_own_folder", lay=legacy("x/t"), program="export",
         args=["--to", "kattis", "--output", "out", "{d}/x"],
         out="1 test checked, 1 pass, 0 faulty\n{d}/x/t -> data/secret/01\nout: 1 test as kattis\n", status=0,
         package=("out", kattis_files(1), {"data/secret/01.desc": b"exported from x/t\n"})),
    dict(name="kattis_limits", lay=legacy("x"), program="export",
         args=["--to", "kattis", "--output", "out", "--time-limit", "2.5", "--memory-limit", "512", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx -> data/secret/01\nout: 1 test as kattis\n", status=0,
         package=("out", kattis_files(1), {".timelimit": b"2.5\n"}), meta={"limits": {"memory": 512, "output": 8}}),
    # problemtools refuses an answer past the output limit and warns of one
    # past half of it.
    dict(name="kattis_output_limit_twice_the_largest_answer", lay={**legacy("x/a"), **BIG_ANSWER}, program="export",
         args=["--to", "kattis", "--output", "out", "x"],
         out="2 tests checked, 2 pass, 0 faulty\nx/a -> data/secret/01\nx/b -> data/secret/02\nout: 2 tests as kattis\n",
         status=0, package=("out", kattis_files(2)), meta={"limits": {"memory": 256, "output": 10}}),
    dict(name="kattis_output_limit_given", lay=BIG_ANSWER, program="export",
         args=["--to", "kattis", "--output", "out", "--output-limit", "5", "x"],
         out="1 test checked, 1 pass, 0 faulty\nx/b -> data/secret/01\nout: 1 test as kattis\n",
         status=0, package=("out", kattis_files(1)), meta={"limits": {"memory": 256, "output": 5}}),
    dict(name="kattis_output_limit_below_an_answer", lay=BIG_ANSWER, program="export",
         args=["--to", "kattis", "--output", "out", "--output-limit", "4", "x"],
         out="1 test checked, 1 pass, 0 faulty\n", status=2,
         err=f"export: --output-limit 4: x/b/quillbridge.ok is {(4 << 20) + 2} bytes, more than 4 MiB, and "
             "problemtools refuses an answer larger than the output limit\n"),
]


def programs_for_nobody(scratch):
    """A copy of the programs a row runs, where nobody can reach them: the
    build tree may lie below a folder only root may enter (a clone under
    mktemp -d's)."""
    copy = os.path.join(scratch, "bin")
    if not os.path.isdir(copy):
        shutil.copytree(ARGS.bin, copy, ignore=lambda folder, names: [
            n for n in names if folder == ARGS.bin and n not in ("check-tests", "export", "checker", "python")])
        for folder, subfolders, files in os.walk(copy):
            for name in subfolders + files:
                path = os.path.join(folder, name)
                os.chmod(path, os.stat(path).st_mode | 0o055)
        os.chmod(copy, 0o755)
    return copy


def as_nobody():
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)


def zip_with_links(name, files, links):
    """A .zip of `files` and of symbolic links {member: target}, as zip -y
    stores them (a Unix mode of S_IFLNK, the target as the member's bytes)."""
    def lay(d):
        with zipfile.ZipFile(os.path.join(d, name), "w") as z:
            for member, data in files.items():
                z.writestr(member, data)
            for member, target in links.items():
                info = zipfile.ZipInfo(member)
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                z.writestr(info, target)
    return lay


def bad(*paths):
    """The report lines of tests whose inputs are BAD, by their names."""
    return "".join(f"{p}: {BAD_INPUT.replace('quillbridge.in', p.replace(':', '/').rsplit('/', 1)[-1])}\n"
                   for p in paths)


FPS_DOCTYPE = (b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE fps PUBLIC "-//freeproblemset//An opensource XML '
               b'standard for Algorithm Contest Problem Set//EN" "http://hustoj.com/fps.current.dtd">\n')
FPS_ITEM = b'<item><title>%s</title>%s</item>'
FPS_TEST = b'<test_input name="1">%s</test_input><test_output name="1">a\n</test_output>'
GEN = b"# N M seed\n#ST: 40\n1 1 1\n#COPY: testo/esempio.txt\n#ST: 60\n2 2 2 # the largest\n\n3 3 3\n"
REFUSED = "and {} refused, each named on standard error above, {} tests not checked\n"


# The shapes of real packages, each read as its grader reads it (and
# where its grader refuses one, refused in one line).
GRADER_ROWS = [
    dict(name="fps_file_with_the_doctype_hustoj_writes",
         lay={"x.xml": FPS_DOCTYPE + b"<fps>" + FPS_ITEM % (b"A", FPS_TEST % b"1 1\n") + b"</fps>\n"},
         args=["x.xml"], out="1 test checked, 1 pass, 0 faulty\n", status=0),
    dict(name="fps_file_of_several_items_each_a_problem",
         lay={"x.xml": FPS_DOCTYPE + b"<fps>" + FPS_ITEM % (b"A", FPS_TEST % BAD) + FPS_ITEM % (b"B", b"")
              + FPS_ITEM % (b"C", FPS_TEST % b"1 1\n") + b"</fps>\n"},
         args=["x.xml"], out=f"x.xml:1(A):1: {BAD_INPUT.replace('quillbridge.in', '1.in')}\n" + "2 tests checked, 1 pass, 1 faulty\n" + REFUSED.format("1 task", "its"),
         status=2, err="check-tests: x.xml:2(B): no test_input or test_output, and no sample\n"),
    dict(name="fps_tests_read_as_hustoj_stores_them", program="export", args=["--to", "legacy", "--output", "out", "x.xml"],
         lay={"x.xml": b"<fps>" + FPS_ITEM % (b"A", b'<test_input name="1">3 2\n</test_input>'
                                               b'<test_output name="1">a&#13;\r\nb&#13;c\n</test_output>') + b"</fps>\n"},
         out="1 test checked, 1 pass, 0 faulty\nx.xml:1 -> 01\nout: 1 test as legacy\n", status=0,
         package=("out", LEGACY_1, {"01/quillbridge.ok": b"a\nb\rc\n"})),
    dict(name="cms_tests_counted_from_gen", args=["t"],
         lay={"t/task.yaml": b"name: x\n", "t/gen/GEN": GEN, **{f"t/{side}/{side}{i}.txt": b"1 1\n" if side == "input"
                                                             else b"a\n" for i in range(5) for side in ("input", "output")}},
         out="4 tests checked, 4 pass, 0 faulty\n", status=0,
         err="check-tests: t/input/input4.txt: not graded: t/gen/GEN makes 4 tests\n"),
    dict(name="cms_n_input_that_differs_from_gen", args=["t"],
         lay={"t/task.yaml": b"n_input: 3\n", "t/gen/GEN": b"1\n2\n", **legacy("t/input")}, out="", status=2,
         err="check-tests: t/task.yaml: n_input is 3, but t/gen/GEN makes 2 tests, and CMS refuses a task whose two "
             "counts differ\n"),
    dict(name="kattis_test_linked_into_two_groups", args=["p"],
         lay={"p/problem.yaml": b"name: x\n", "p/data/secret/g1/1.in": BAD, "p/data/secret/g1/1.ans": b"a\n",
              "p/data/secret/g2/01.in": BAD, "p/data/secret/g2/01.ans": b"a\n",
              "p/data/secret/g2/1.in": Link("../g1/1.in"), "p/data/secret/g2/1.ans": Link("../g1/1.ans")},
         out=bad("p/data/secret/g1/1.in", "p/data/secret/g2/01.in", "p/data/secret/g2/1.in")
         + "3 tests checked, 0 pass, 3 faulty\n", status=1),
    dict(name="kattis_zip_that_keeps_its_links", args=["p.zip"],
         lay=zip_with_links("p.zip", {"p/problem.yaml": b"name: x\n", "p/data/secret/g1/1.in": BAD,
                                      "p/data/secret/g1/1.ans": b"a\n"},
                            {"p/data/secret/g2/1.in": "../g1/1.in", "p/data/secret/g2/1.ans": "../g1/1.ans"}),
         out=bad("p.zip:p/data/secret/g1/1.in", "p.zip:p/data/secret/g2/1.in") + "2 tests checked, 0 pass, 2 faulty\n",
         status=1, err="check-tests: note: p.zip: 2 symbolic links read as the files they name, as unzip makes them: "
                       "DOMjudge's import, which reads the .zip itself, reads a link as the path it names\n"),
    dict(name="a_zip_whose_link_leads_out_of_it", args=["p.zip"],
         lay=zip_with_links("p.zip", {"p/problem.yaml": b"name: x\n"}, {"p/data/secret/1.in": "../../../../x"}),
         out="", status=2, err="check-tests: p.zip:p/data/secret/1.in: a symbolic link to ../../../../x, out of the "
                               "archive\n"),
    dict(name="syzoj_data_yml_naming_input_and_output_folders", args=["s"],
         lay={"s/data.yml": b"subtasks:\n- {score: 100, type: sum, cases: [1, 2]}\ninputFile: input/input#.txt\n"
                            b"outputFile: output/output#.txt\n", "s/input/input1.txt": BAD, "s/output/output1.txt": b"a\n",
              "s/input/input2.txt": b"1 1\n", "s/output/output2.txt": b"a\n"},
         out=bad("s/input/input1.txt") + "2 tests checked, 1 pass, 1 faulty\n", status=1),
    dict(name="syzoj_folder_without_data_yml", args=["s"],
         lay={"s/10.in": BAD, "s/10.out": b"a\n", "s/2.in": BAD, "s/2.ans": b"a\n", "s/1.in": BAD, "s/1.out": b"a\n",
              "s/1.ans": b"b\nb\n", "s/lone.in": b"1 1\n"},
         out=bad("s/1.in", "s/2.in", "s/10.in") + "3 tests checked, 0 pass, 3 faulty\n", status=1,
         err="check-tests: s/lone.in: not graded: judge-v3, with no data.yml, finds no lone.out or lone.ans beside it\n"),
    dict(name="hydro_import_stores_subfolders_and_attachments_as_test_data", args=["h"],
         lay={"h/problem.yaml": b"title: x\n", "h/testdata/input/1.in": BAD, "h/testdata/output/1.out": b"a\n",
              "h/attachments/2.in": BAD, "h/attachments/2.out": b"a\n", "h/attachments/notes.txt": b"x\n"},
         out=bad("h/testdata/input/1.in", "h/attachments/2.in") + "2 tests checked, 0 pass, 2 faulty\n", status=1),
    dict(name="hydro_import_leaves_out_the_validators_testlib_h", args=["h"],
         lay={"h/problem.yaml": b"title: x\n", "h/testdata/1.in": b"1 1\n", "h/testdata/1.out": b"a\n",
              "h/testdata/testlib.h": b"//\n", "h/output_validators/checker/testlib.h": b"//\n",
              "h/output_validators/checker/chk.cpp": b"//\n"}, out="1 test checked, 1 pass, 0 faulty\n", status=0),
    dict(name="hydro_import_stores_two_files_as_one", args=["h"],
         lay={"h/problem.yaml": b"title: x\n", "h/testdata/1.in": b"1 1\n", "h/testdata/input/1.in": BAD,
              "h/testdata/1.out": b"a\n"}, out="", status=2,
         err="check-tests: h/testdata/1.in and h/testdata/input/1.in: Hydro's import stores both as the test data's "
             "1.in and keeps one only, whichever it copies last: rename one\n"),
    dict(name="a_folder_of_many_tasks_some_refused", args=["o"],
         lay={**legacy("o/a"), "o/b/task.yaml": b"n_input: 3\n", "o/b/gen/GEN": b"1\n2\n", **legacy("o/b/input"),
              "o/c/task.yaml": b"name: c\n", "o/c/gen/GEN": b"1\n2\n", "o/d/problem.yaml": b"name: d\n",
              "o/d/data/secret/1.in": BAD, "o/d/data/secret/1.ans": b"a\n"},
         out=bad("o/d/data/secret/1.in") + "2 tests checked, 1 pass, 1 faulty\n" + REFUSED.format("2 tasks", "their"),
         status=2, err="check-tests: o/b/task.yaml: n_input is 3, but o/b/gen/GEN makes 2 tests, and CMS refuses a "
                       "task whose two counts differ\ncheck-tests: o/c: no input/ or output/ folder: its 2 tests are not "
                       "made yet (cmsMake, or task-maker, makes them from gen/GEN)\n"),
]


class Cases(Row):
    def test_rows(self):
        for row in CASES + GRADER_ROWS:
            with self.subTest(row["name"]):
                d = tempfile.mkdtemp(dir=self.d)
                lay = row["lay"]
                lay(d) if callable(lay) else build(d, lay)
                how = {}
                bin_dir = None
                if "locked" in row:
                    if os.geteuid() == 0:  # root lists any folder: the row runs as nobody
                        for folder in (self.d, d):
                            os.chmod(folder, 0o755)
                        how["preexec_fn"] = as_nobody
                        bin_dir = programs_for_nobody(self.d)
                    os.chmod(os.path.join(d, row["locked"]), 0)
                if "fsize" in row:
                    how["preexec_fn"] = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (row["fsize"],) * 2)
                if "stdout" in row:
                    how["stdout"] = open(row["stdout"], "wb")
                    how["stderr"] = subprocess.PIPE
                else:
                    how["capture_output"] = True
                at = lambda text: text.replace("{d}", d) if isinstance(text, str) else text
                try:
                    got = run(row.get("program", "check-tests"), [at(a) for a in row["args"]], d, row.get("env"),
                              bin_dir, **how)
                finally:
                    if "stdout" in row:
                        how["stdout"].close()
                    if "locked" in row:
                        os.chmod(os.path.join(d, row["locked"]), 0o755)
                err = at(row.get("err", ""))
                self.assertEqual(got[:2], (at(row["out"]), row["status"]), got[2])
                if isinstance(err, str):
                    self.assertEqual(got[2], err)
                else:
                    self.assertRegex(got[2], err)
                if row.get("program") == "export":
                    left = [n for n in os.listdir(d) if n.startswith(".")]
                    self.assertEqual(left, [], "a temporary sibling was left")
                if "package" in row:
                    output, names, holds = (row["package"] + ({},))[:3]
                    files, _ = package_files(os.path.join(d, output))
                    self.assertEqual(sorted(files), sorted(names))
                    for name, data in holds.items():
                        self.assertEqual(files[name], data, name)
                    for key, value in row.get("meta", {}).items():
                        self.assertEqual(yaml.safe_load(files["problem.yaml"])[key], value)
                    for key, value in row.get("config", {}).items():
                        self.assertEqual(yaml.safe_load(files["testdata/config.yaml"])[key], value)
                    for key, value in row.get("fps", {}).items():
                        self.assertEqual(ET.fromstring(files[output]).find("item").findtext(key), value)
                elif row.get("program") == "export":
                    self.assertFalse(os.path.lexists(os.path.join(d, "out")))

    def test_names_cannot_add_keys_or_end_a_comment(self):
        """YAML ends a comment at U+0085, U+2028 and U+2029 too, a properties
        file at LF: test paths with them stay in their comment, escaped."""
        names = ["a\u0085public_testcases: all", "b\u2028feedback_level: full", "c\u2029n_input: 9", "d\nmemory=1"]
        files = {}
        for name in names:
            files.update(legacy("x/" + name))
        build(self.d, files)
        escaped = ["x/a\\x85public_testcases: all", "x/b\\u2028feedback_level: full", "x/c\\u2029n_input: 9",
                   "x/d\\x0amemory=1"]
        for fmt, output in (("cms", "cms"), ("kattis", "kattis"), ("kilonova", "k.zip"), ("hydro", "h.zip"),
                            ("syzoj", "s.zip"), ("hustoj", "h.xml")):
            with self.subTest(fmt):
                got = run("export", ["--to", fmt, "--output", output, "x"], self.d)
                self.assertEqual(got[1:], (0, ""))
                package, _ = package_files(os.path.join(self.d, output))
                if fmt == "cms":
                    meta = yaml.safe_load(package["task.yaml"])
                    self.assertEqual(sorted(meta), ["infile", "memory_limit", "n_input", "name", "outfile", "time_limit",
                                                    "title", "token_mode"])
                    self.assertEqual(meta["n_input"], 4)
                    for i, name in enumerate(escaped):
                        self.assertIn(f"\n#   input{i}.txt: {name}\n".encode(), package["task.yaml"])
                elif fmt == "kattis":
                    self.assertEqual(sorted(yaml.safe_load(package["problem.yaml"])),
                                     ["license", "limits", "name", "uuid", "validation"])
                    self.assertEqual(package["data/secret/01.desc"], f"exported from {escaped[0]}\n".encode())
                elif fmt in ("hydro", "syzoj"):
                    name, keys, key = ("testdata/config.yaml", ["cases", "checker", "checker_type", "memory", "time",
                                                                "type"], "{:02}.in") if fmt == "hydro" else \
                        ("data.yml", ["inputFile", "outputFile", "specialJudge", "subtasks"], "{:02}")
                    self.assertEqual(sorted(yaml.safe_load(package[name])), keys)
                    for i, escaped_name in enumerate(escaped, start=1):
                        self.assertIn(f"\n#   {key.format(i)}: {escaped_name}\n".encode(), package[name])
                elif fmt == "hustoj":
                    xml = package["h.xml"]
                    self.assertEqual(len(ET.fromstring(xml).find("item").findall("test_input")), 4)
                    for i, escaped_name in enumerate(escaped, start=1):
                        self.assertIn(f"\n<!-- {i:02}: {escaped_name} -->\n".encode(), xml)
                else:
                    lines = package["grader.properties"].decode().split("\n")
                    self.assertEqual([line for line in lines if not line.startswith("#")],
                                     ["problem_name=quillbridge", "test_name=quillbridge", "console_input=false",
                                      "time=1.0", "memory=256", ""])

    def test_bytes_that_xml_and_yaml_would_read_go_through(self):
        """Markup, a lone CR, a YAML document marker: each format carries a
        test's bytes as they are, and reads them back so."""
        ok = b"a<&>]]>\"' #x&amp;\rb\n--- !!python/object\n"
        build(self.d, legacy("x", b"3 2\n", ok))
        self.assertEqual(run("check-tests", ["x"], self.d)[1], 0)
        for fmt, output in (("hydro", "h.zip"), ("syzoj", "s.zip"), ("hustoj", "h.xml")):
            with self.subTest(fmt):
                self.assertEqual(run("export", ["--to", fmt, "--output", output, "x"], self.d)[1:], (0, ""))
                got = run("export", ["--to", "legacy", "--output", fmt, output], self.d)
                self.assertEqual(got[1:], (0, ""))
                self.assertEqual(read(os.path.join(self.d, fmt, "01", "quillbridge.ok")), ok)

    def test_one_archive_gives_one_package(self):
        zip_file("z.zip", {**legacy("t1"), **legacy("t2")})(self.d)
        for fmt in ("kattis", "kilonova"):
            with self.subTest(fmt):
                got = [run("export", ["--to", fmt, "--output", f"{fmt}{n}.zip", "z.zip"], self.d) for n in (1, 2)]
                self.assertEqual(got[0][0].splitlines()[1], "z.zip:t1 -> " + (
                    "data/secret/01" if fmt == "kattis" else "1-quillbridge"))
                with open(os.path.join(self.d, f"{fmt}1.zip"), "rb") as a, \
                        open(os.path.join(self.d, f"{fmt}2.zip"), "rb") as b:
                    self.assertEqual(a.read(), b.read())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cxx", help="the compiler of the input validator; without it, the validator is not run")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
