#!/usr/bin/env python3
"""check-tests on the graders' layouts, and export to each format and back,
run from the build tree: tables of rows, each row in a fresh temporary
directory (files in, exact standard output, exit status, standard error,
files left).

    export_test.py --bin BUILD_DIR --fixtures DIR --examples DIR --version VERSION --cxx CXX
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import zipfile

ARGS = None
SET = "set"  # the fixture's legacy set, copied into each row's directory
# The fixture's tests in their natural order (t2 before t10).
SET_TESTS = ["crlf", "empty-count", "nested/group/t2", "nested/group/t10"]


def run(program, args, cwd, env=None):
    r = subprocess.run([os.path.join(ARGS.bin, program)] + args, cwd=cwd, capture_output=True, timeout=120,
                       env=dict(os.environ, **(env or {})))
    return r.stdout.decode(), r.returncode, r.stderr.decode()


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


# check-tests: what it finds in each layout and what it names faulty.
# Each row: files laid out (or a builder), the PATH given, the exact stdout
# ({d}: the row's directory) and the exit status.
LAYOUT_ROWS = [
    ("kattis_package", {
        "p/problem.yaml": b"name: x\n",
        "p/data/sample/1.in": b"1 1\n", "p/data/sample/1.ans": b"a\n",
        "p/data/secret/3.ans": b"b\n",
        "p/data/secret/10.in": b"1 2\n", "p/data/secret/10.ans": b"c\n",
        "p/data/secret/a/2.in": b"1 1\n",
        "p/output_validators/v/x.in": b"not a test\n",
    }, "p",
        "{d}/p/data/secret/3.ans: no input: {d}/p/data/secret/3.in is missing\n"
        "{d}/p/data/secret/10.in: 0 Fisier de iesire vid!: the reference has 1 line, the count in 10.in is 2\n"
        "{d}/p/data/secret/a/2.in: no reference: {d}/p/data/secret/a/2.ans is missing\n"
        "4 tests checked, 1 pass, 3 faulty\n", 1),
    ("domjudge_package_without_problem_yaml", {
        "p/data/secret/1.in": b"1 1\n", "p/data/secret/1.ans": b"a\n",
    }, "p", "1 test checked, 1 pass, 0 faulty\n", 0),
    ("cms_task", {
        "t/task.yaml": b"name: x\n",
        "t/input/input0.txt": b"1 1\n", "t/output/output0.txt": b"a\n",
        "t/input/input1.txt": b"1 1\n",
        "t/output/output2.txt": b"b\n",
        "t/input/input10.txt": b"x 1\n", "t/output/output10.txt": b"c\n",
        "t/input/notes.txt": b"not a test\n",
    }, "t",
        "{d}/t/input/input1.txt: no reference: {d}/t/output/output1.txt is missing\n"
        "{d}/t/output/output2.txt: no input: {d}/t/input/input2.txt is missing\n"
        "{d}/t/input/input10.txt: 0 Fisier de intrare invalid!: input10.txt does not begin with two integers in "
        "the 32-bit range\n"
        "4 tests checked, 1 pass, 3 faulty\n", 1),
    ("kilonova_archive", lambda d: zipped(os.path.join(d, "k.zip"), {
        "grader.properties": b"test_name=x\n", "tests.txt": b"1 50\n2 50\n",
        "1-x.in": b"1 1\n", "1-x.ok": b"a\n", "2-x.in": b"1 1\n", "03-x.out": b"b\n",
        "attachments/checker.cpp": b"int main() {}\n",
    }), "k.zip",
        "k.zip:2-x.in: no reference: 2-x.ok is missing\n"
        "k.zip:03-x.out: no input: 03-x.in is missing\n"
        "3 tests checked, 1 pass, 2 faulty\n", 1),
    ("a_folder_of_a_package_and_a_legacy_test", {
        "c/pkg/problem.yaml": b"name: x\n",
        "c/pkg/data/secret/1.in": b"1 1\n", "c/pkg/data/secret/1.ans": b"a\n",
        "c/old/quillbridge.in": b"1 1\n", "c/old/quillbridge.ok": b"a\r\n",
    }, "c", "2 tests checked, 2 pass, 0 faulty\n", 0),
]


class CheckTestsLayouts(Row):
    def test_rows(self):
        for name, files, path, out, status in LAYOUT_ROWS:
            with self.subTest(name):
                d = tempfile.mkdtemp(dir=self.d)
                files(d) if callable(files) else lay_out(d, files)
                before = tree(d)
                got = run("check-tests", [path if path.endswith(".zip") else os.path.join(d, path)], d)
                self.assertEqual(got, (out.format(d=d), status, ""))
                self.assertEqual(tree(d), before, "check-tests wrote into the tests")

    def test_the_kattis_example(self):
        package = os.path.join(ARGS.examples, "kattis", "quillbridge")
        n = sum(f.endswith(".in") for _, _, files in os.walk(os.path.join(package, "data")) for f in files)
        self.assertGreater(n, 0)
        got = run("check-tests", [package], self.d)
        self.assertEqual(got, (f"{n} tests checked, {n} pass, 0 faulty\n", 0, ""))


# export --to FORMAT, then check-tests on the package, then export legacy
# from it, which must give back the fixture's bytes. Each row: the format,
# the output's name, and every file the package holds.
def kattis_files(n):
    return ["problem.yaml", "input_validators/quillbridge/validate.cpp",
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
]


def package_files(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            return {i.filename: z.read(i) for i in z.infolist()}, {
                i.filename: (i.external_attr >> 16) & 0o777 for i in z.infolist()}
    files = {k: v for k, v in tree(path).items() if v is not None}
    return files, {k: os.stat(os.path.join(path, k)).st_mode & 0o777 for k in files}


class RoundTrip(Row):
    def test_rows(self):
        for fmt, output, files, names in ROUNDTRIP_ROWS:
            with self.subTest(f"{fmt}_{output}"):
                d = tempfile.mkdtemp(dir=self.d)
                shutil.copytree(os.path.join(self.d, SET), os.path.join(d, SET))
                before = tree(os.path.join(d, SET))
                out, status, err = run("export", ["--to", fmt, "--output", output, SET], d)
                mapping = "".join(f"{SET}/{t} -> {n}\n" for t, n in zip(SET_TESTS, names))
                self.assertEqual((out, status, err), ("4 tests checked, 4 pass, 0 faulty\n" + mapping +
                                                     f"{output}: 4 tests as {fmt}\n", 0, ""))
                self.assertEqual(sorted(os.listdir(d)), sorted([SET, output]), "a temporary file was left")
                self.assertEqual(tree(os.path.join(d, SET)), before, "export wrote into the tests")
                package, modes = package_files(os.path.join(d, output))
                self.assertEqual(sorted(package), sorted(files))
                for name, mode in modes.items():
                    want = 0o755 if name in ("checker", "check/checker") else 0o644
                    self.assertEqual(mode, want, name)
                self.check_contents(fmt, package)

                got = run("check-tests", [output], d)
                self.assertEqual(got, ("4 tests checked, 4 pass, 0 faulty\n", 0, ""))
                out, status, err = run("export", ["--to", "legacy", "--output", "back", output], d)
                self.assertEqual((status, err), (0, ""), out)
                for i, t in enumerate(SET_TESTS, start=1):
                    for role in ("in", "ok"):
                        self.assertEqual(read(os.path.join(d, "back", f"{i:02}", "quillbridge." + role)),
                                         self.set_test(t, role), f"{t} {role}")

    def check_contents(self, fmt, package):
        built = lambda *p: read(os.path.join(ARGS.bin, *p))
        if fmt == "kattis":
            self.assertEqual(package["output_validators/quillbridge/checker-kattis.cpp"],
                             built("single", "checker-kattis.cpp"))
            yaml = package["problem.yaml"].decode()
            for line in ("name: quillbridge\n", "license: unknown\n", "validation: custom\n"):
                self.assertIn(line, yaml)
            self.assertRegex(yaml, r"\nuuid: [0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\n")
            self.assertEqual(package["data/secret/01.desc"], b"exported from set/crlf\n")
            self.check_input_validator(package["input_validators/quillbridge/validate.cpp"],
                                       [package[f"data/secret/{i:02}.in"] for i in range(1, 5)])
        elif fmt == "cms":
            self.assertEqual(package["check/checker"], built("checker-cms"))
            yaml = package["task.yaml"].decode()
            for line in ("name: quillbridge\n", "n_input: 4\n", "time_limit: 1.0\n", "memory_limit: 256\n",
                         "infile: quillbridge.in\n", "outfile: quillbridge.out\n",
                         "#   input3.txt: set/nested/group/t10\n"):
                self.assertIn(line, yaml)
        elif fmt == "kilonova":
            self.assertEqual(package["attachments/checker.cpp"], built("single", "checker-cms.cpp"))
            self.assertEqual(json.loads(package["attachments/checker.cpp.att_props"]),
                             {"visible": False, "private": True, "exec": True})
            props = package["grader.properties"].decode().splitlines()
            self.assertEqual([p for p in props if not p.startswith("#")],
                             ["problem_name=quillbridge", "test_name=quillbridge", "console_input=false",
                              "time=1.0", "memory=256"])
            self.assertIn("#   4-quillbridge: set/nested/group/t10", props)
        else:
            self.assertEqual(package["checker"], built("checker"))

    def check_input_validator(self, source, inputs):
        """Compiled as problemtools does, it takes every exported input and
        refuses one the checker could not read its count from."""
        with tempfile.TemporaryDirectory() as d:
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
        for fmt in ("kilonova", "legacy"):
            with self.subTest(fmt):
                got = []
                for output in ("a.zip", "b.zip") if fmt == "kilonova" else ("a", "b"):
                    self.assertEqual(run("export", ["--to", fmt, "--output", output, SET], self.d)[1], 0)
                    got.append(package_files(os.path.join(self.d, output)))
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
     "export: nothing written: 2 faulty tests (--force exports those that have both files)\n", [], FAULTY_REPORT),
    ("faulty_set_with_force_writes_what_has_both_files", FAULTY,
     ["--to", "legacy", "--output", "out", "--force", "set"], 0,
     "export: left out set/zz-no-reference: quillbridge.ok is missing\n", LEGACY_OF_5,
     FAULTY_REPORT + "".join(f"set/{t} -> {i:02}\n" for i, t in enumerate(SET_TESTS + ["zz-bad-input"], start=1))
     + "out: 5 tests as legacy\n"),
    ("existing_output", {"out/keep": b"mine\n"}, ["--to", "legacy", "--output", "out", "set"], 2,
     "export: out exists and is not empty: name another output, or --replace it\n", ["out", "out/keep"], ""),
    ("existing_zip", {"out.zip": b"mine\n"}, ["--to", "kilonova", "--output", "out.zip", "set"], 2,
     "export: out.zip exists and is not empty: name another output, or --replace it\n", ["out.zip"], ""),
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
    ("unknown_format", {}, ["--to", "polygon", "set"], 2, "export: error: argument --to: invalid choice", [], ""),
    ("no_tests", {"empty/": b""}, ["--to", "legacy", "--output", "out", "empty"], 2,
     "export: no test directory (one holding quillbridge.in), package or task folder found\n", ["empty"], ""),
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
        self.assertRegex(err, r"^export: /sys/quillbridge-export-test: cannot write the package: .*\n$")
        self.assertFalse(os.path.lexists("/sys/quillbridge-export-test"))


# An export killed between two of its writes: QUILLBRIDGE_EXPORT_STOP_AFTER
# stops it after its Nth file, and the row kills it there with SIGKILL,
# which nothing can catch. Nothing is then under the output's name (or the
# old output is whole), only a hidden temporary sibling.
class Interrupted(Row):
    def test_rows(self):
        for fmt, output, existing in (("legacy", "out", None), ("kilonova", "out.zip", None),
                                      ("legacy", "out", {"out/keep": b"mine\n"})):
            with self.subTest(f"{fmt}_{'replacing' if existing else 'new'}"):
                d = tempfile.mkdtemp(dir=self.d)
                shutil.copytree(os.path.join(self.d, SET), os.path.join(d, SET))
                lay_out(d, existing or {})
                argv = [os.path.join(ARGS.bin, "export"), "--to", fmt, "--output", output, SET]
                if existing:
                    argv.insert(1, "--replace")
                # Its scratch folder, which a killed process leaves, goes with the row's.
                scratch = tempfile.mkdtemp(dir=self.d)
                p = subprocess.Popen(argv, cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, QUILLBRIDGE_EXPORT_STOP_AFTER="3", TMPDIR=scratch))
                _, how = os.waitpid(p.pid, os.WUNTRACED)
                self.assertTrue(os.WIFSTOPPED(how), "the export ended before its third file")
                p.kill()
                self.assertEqual(p.wait(), -signal.SIGKILL)
                left = sorted(os.listdir(d))
                names = [n for n in left if n not in (SET, output)]
                self.assertEqual(len(names), 1, left)
                self.assertTrue(names[0].startswith(f".{output}.partial-"), left)
                if existing:
                    self.assertEqual(tree(os.path.join(d, output)), {"keep": b"mine\n"})
                else:
                    self.assertNotIn(output, left)


class Usage(Row):
    def test_rows(self):
        usage = "usage: export --to FORMAT [--output DIR_OR_ZIP] [--force] [--replace] [OPTION...] TESTS...\n"
        rows = [
            (["--version"], f"export quillbridge-checker {ARGS.version}\n", 0, ""),
            (["--help"], usage, 0, ""),
            ([], "", 2, usage),
            (["--to", "legacy"], "", 2, usage),
        ]
        for args, out, status, err in rows:
            with self.subTest(" ".join(args) or "no_arguments"):
                got_out, got_status, got_err = run("export", args, self.d)
                self.assertEqual(got_status, status)
                self.assertEqual(got_out[:len(out)] if out else got_out, out)
                self.assertEqual(got_err[:len(err)] if err else got_err, err)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cxx", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
