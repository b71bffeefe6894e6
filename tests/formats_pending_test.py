#!/usr/bin/env python3
"""The Hydro, SYZOJ, HUSTOJ and Polygon layout modules on their own: each
format's round trip from the legacy fixture set (write, read back, the
same bytes in the same order), the same tests giving the same bytes, and a
refusal row per reader.

    python3 tests/formats_pending_test.py
"""

import os
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))

from formats_pending import common, hustoj, hydro, polygon, syzoj  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "export", "set")
CHECKER = "// a checker's source, as the package ships it\nint main() { return 0; }\n"


class Source:
    def __init__(self, name, inp, ans):
        self.name, self.input, self.answer = name, inp, ans


class Opts:
    def __init__(self, checker_source, title="Quillbridge", time_limit=1.5, memory_limit=256):
        self.checker_source, self.title = checker_source, title
        self.time_limit, self.memory_limit = time_limit, memory_limit


def legacy_tests(top, leave_out=()):
    """The fixture's legacy tests in natural order, as the export hands them."""
    found = []
    for root, dirs, files in os.walk(top):
        if "quillbridge.in" in files and os.path.basename(root) not in leave_out:
            found.append(Source(os.path.relpath(root, top), os.path.join(root, "quillbridge.in"),
                                os.path.join(root, "quillbridge.ok")))
    return sorted(found, key=lambda t: common.natural(t.name))


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="formats-")
        self.addCleanup(self.dir.cleanup)
        self.checker = self.put("checker.cpp", CHECKER.encode())
        # Bytes that need escaping in XML and YAML, a lone CR, a name-like
        # line: each format must carry them exactly.
        self.extra = Source("odd/bytes", self.put("odd.in", b"3 2\n"),
                            self.put("odd.ok", b"a<&>]]>\"' #x\rb\n--- !!python\n"))

    def put(self, name, data):
        path = os.path.join(self.dir.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path


# (module, package name, fixture tests left out, why)
ROUND_TRIPS = [
    (hydro, "p.zip", ()),
    (syzoj, "d.zip", ()),
    # CR LF is what HUSTOJ's import rewrites: that test has its own row.
    (hustoj, "p.xml", ("crlf",)),
]


class RoundTrip(Scratch):
    def test_each_format_reads_back_to_the_source_bytes(self):
        for module, package, leave_out in ROUND_TRIPS:
            with self.subTest(module.NAME):
                sources = legacy_tests(FIXTURE, leave_out) + [self.extra]
                dest = os.path.join(self.dir.name, package)
                module.write(dest, sources, Opts(self.checker))
                tests, faults = module.read(dest)
                self.assertEqual(faults, [])
                self.assertEqual([(t.input_bytes, t.answer_bytes) for t in tests],
                                 [(file_bytes(s.input), file_bytes(s.answer)) for s in sources])
                self.assertEqual([os.path.basename(n) for n in os.listdir(self.dir.name)
                                  if ".partial-" in n], [])

    def test_polygon_package_reads_in_problem_xml_order(self):
        sources = legacy_tests(FIXTURE) + [self.extra]
        for number, s in enumerate(sources, start=1):
            self.put(f"pkg/tests/{number:02d}", file_bytes(s.input))
            self.put(f"pkg/tests/{number:02d}.a", file_bytes(s.answer))
        self.put("pkg/problem.xml", polygon_xml(len(sources)).encode())
        with zipfile.ZipFile(os.path.join(self.dir.name, "pkg.zip"), "w") as z:
            for name in sorted(os.listdir(os.path.join(self.dir.name, "pkg", "tests")), reverse=True):
                z.write(os.path.join(self.dir.name, "pkg", "tests", name), "tests/" + name)
            z.write(os.path.join(self.dir.name, "pkg", "problem.xml"), "problem.xml")
        for package in ("pkg", "pkg.zip"):
            with self.subTest(package):
                tests, faults = polygon.read(os.path.join(self.dir.name, package))
                self.assertEqual(faults, [])
                self.assertEqual([(t.input_bytes, t.answer_bytes) for t in tests],
                                 [(file_bytes(s.input), file_bytes(s.answer)) for s in sources])
        self.assertEqual(tests[0].name, os.path.join(self.dir.name, "pkg.zip") + ":tests/01")

    def test_the_same_tests_make_the_same_bytes(self):
        for module, package, leave_out in ROUND_TRIPS:
            with self.subTest(module.NAME):
                made = []
                for copy in ("a", "b"):
                    dest = os.path.join(self.dir.name, copy + package)
                    module.write(dest, legacy_tests(FIXTURE, leave_out), Opts(self.checker))
                    made.append(file_bytes(dest))
                self.assertEqual(made[0], made[1])

    def test_hydro_config_is_what_its_judge_reads(self):
        dest = os.path.join(self.dir.name, "p.zip")
        hydro.write(dest, legacy_tests(FIXTURE), Opts(self.checker, time_limit=0.25, memory_limit=64))
        with zipfile.ZipFile(dest) as z:
            import yaml
            config = yaml.safe_load(z.read("testdata/config.yaml"))
            self.assertEqual(z.read("testdata/checker-kattis.cpp"), CHECKER.encode())
            self.assertEqual(yaml.safe_load(z.read("problem.yaml"))["title"], "Quillbridge")
        self.assertEqual((config["type"], config["time"], config["memory"], config["checker_type"],
                          config["checker"]), ("default", "250ms", "64m", "kattis", "checker-kattis.cpp"))
        self.assertEqual([c["input"] for c in config["cases"]], ["01.in", "02.in", "03.in", "04.in"])


def polygon_xml(count, listed=None):
    tests = "".join(f'<test method="{m}"/>' for m in (listed or ["manual"] * count))
    return (f'<?xml version="1.0" encoding="utf-8"?><problem short-name="quillbridge"><judging>'
            f'<testset name="tests"><time-limit>1000</time-limit><test-count>{count}</test-count>'
            f'<input-path-pattern>tests/%02d</input-path-pattern>'
            f'<answer-path-pattern>tests/%02d.a</answer-path-pattern>'
            f'<tests>{tests}</tests></testset></judging></problem>')


class Refusal(Scratch):
    def test_each_reader_names_what_is_wrong(self):
        def broken_data_yml():
            self.put("syzoj/data.yml", b"subtasks: [ {score: 100, type: sum, cases: [1]\ninputFile: '#.in'\n")
            return syzoj, "syzoj"

        def polygon_lacks_a_generated_test():
            self.put("poly/problem.xml", polygon_xml(3, ["manual", "manual", "generated"]).encode())
            for n in (1, 2):
                self.put(f"poly/tests/0{n}", b"1 0\n")
                self.put(f"poly/tests/0{n}.a", b"")
            return polygon, "poly"

        def fps_odd_test_count():
            self.put("odd.xml", b'<?xml version="1.0"?><fps><item><title>t</title>'
                                b'<test_input name="1">1 0\n</test_input><test_output name="1"></test_output>'
                                b'<test_input name="2">1 0\n</test_input></item></fps>')
            return hustoj, "odd.xml"

        def hydro_case_without_its_file():
            self.put("hy/problem.yaml", b"title: t\n")
            self.put("hy/testdata/config.yaml", b"type: default\ncases:\n- {input: 1.in, output: 1.out}\n"
                                                b"- {input: 2.in, output: 2.out}\n")
            self.put("hy/testdata/1.in", b"1 0\n")
            self.put("hy/testdata/1.out", b"")
            self.put("hy/testdata/2.in", b"1 0\n")
            return hydro, "hy"

        # (make the package, the error or the faults: each names the path and why)
        rows = [
            (broken_data_yml, "syzoj/data.yml: not YAML", None),
            (polygon_lacks_a_generated_test, None,
             ["poly/tests/03: the input of test tests 3 (generated) is missing"]),
            (fps_odd_test_count, None, ["odd.xml: test_input 2 has no test_output of that name"]),
            (hydro_case_without_its_file, None, ["hy/testdata/2.out: the answer of test 2.in is missing"]),
        ]
        for make, error, faults in rows:
            with self.subTest(make.__name__):
                module, package = make()
                path = os.path.join(self.dir.name, package)
                if error:
                    with self.assertRaises(common.LayoutError) as raised:
                        module.read(path)
                    self.assertTrue(str(raised.exception).startswith(os.path.join(self.dir.name, error)),
                                    raised.exception)
                else:
                    tests, found = module.read(path)
                    self.assertEqual(found, [os.path.join(self.dir.name, f) for f in faults])
                    self.assertEqual(len(tests), 1 if module is not polygon else 2)

    def test_an_encrypted_member_is_refused(self):
        path = os.path.join(self.dir.name, "locked.zip")
        with zipfile.ZipFile(path, "w") as z:
            z.writestr("data.yml", b"subtasks: []\n")
        # zipfile writes no encrypted member: the "encrypted" flag is set by
        # hand in the local and the central header.
        data = bytearray(file_bytes(path))
        for signature, flags in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
            data[data.index(signature) + flags] |= 0x1
        with open(path, "wb") as f:
            f.write(data)
        with self.assertRaises(common.LayoutError) as raised:
            syzoj.read(path)
        self.assertEqual(str(raised.exception), f"{path}:data.yml: an encrypted member, which is not read")

    def test_fps_refuses_what_it_cannot_carry(self):
        rows = [
            (b"1 2\r\nx\r\n", "has CR LF line ends, which HUSTOJ's import stores as LF"),
            (b"1 1\n\x01\n", "holds the control byte 0x01 at byte 4, which XML 1.0 cannot carry"),
            (b"1 1\n\xff\n", "is not UTF-8 (byte 4)"),
        ]
        for data, why in rows:
            with self.subTest(why):
                dest = os.path.join(self.dir.name, "refused.xml")
                source = Source("bad/test", self.put("bad.in", b"1 1\n"), self.put("bad.ok", data))
                with self.assertRaises(hustoj.Unfit) as raised:
                    hustoj.write(dest, [source], Opts(self.checker))
                self.assertIn(f"the answer of bad/test {why}", str(raised.exception))
                self.assertFalse(os.path.exists(dest))


if __name__ == "__main__":
    unittest.main()
