"""HUSTOJ's FPS (Free Problem Set) XML file, as its import
(trunk/web/admin/problem_import_xml.php, import_fps) reads it: one <item>
with the title, the limits, each test as a test_input and a test_output of
the same name attribute (stored as NAME.in and NAME.out), a non-empty
sample_input and sample_output (stored as sample.in and sample.out, which
the judge grades as a test too), and the special judge's source in
<spj language="C++">, stored as spj.cc.

FPS carries a test as XML text, so it can carry only what XML 1.0 text
can: UTF-8, and of the control bytes only tab, line feed and carriage
return. The writer puts each CR as &#13;, which the parser gives back as
the byte CR, so the file holds the tests' bytes; HUSTOJ's import then
stores every CR LF as LF (mkdata in web/include/problem.php), which the
reader here does too. A test with any other control byte is refused by
the writer, with why, rather than stored changed.

An FPS file is a file, not a folder: check-tests and export take it as a
PATH ending in .xml (read_file), as they take a .zip."""

import os
import re

from .shared import TASK, Refused, counted, note, numbered, reason, shown
from .sources import BytesSource
from .pairing import Test
from .package import FILE
from .yaml_xml import load_xml

NAME = "hustoj"
MARKS = "an FPS .xml file"
OUTPUT = TASK + ".xml"
GRADERS = ("HUSTOJ",)
SUFFIX = ".xml"

# XML 1.0's Char (a CR goes as &#13;, which the parser gives back as CR,
# where a raw one would be folded into LF).
NOT_XML = re.compile("[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]")


def packing(output):
    return FILE


def check_output(output):
    if not output.lower().endswith(SUFFIX):
        return "an FPS file is XML: name an --output ending in .xml"
    return None


def claims(folder):
    return False  # a file, read by read_file()


def read(folder):
    return [], set()


def read_file(path, max_size_mib, refused=None):
    """The tests as HUSTOJ's import stores them, each <item> a problem of
    its own: paired by the name attribute (NAME.in with NAME.out), or,
    without one, by position (testN), and a non-empty sample pair as the
    test sample, each CR LF made LF, in the alphasort order of the stored
    NAME.in files in which its judge client runs them. An item that
    cannot be read is given to `refused` (a core Refused), and the others
    are read; without `refused` it ends the read."""
    try:
        size = os.path.getsize(path)
        if size > max_size_mib * 2**20:
            raise Refused(f"{path}: {size} bytes, more than the {max_size_mib} MiB this reads "
                          "(--max-archive-size)")
        with open(path, "rb") as f:
            data = f.read()
        st = os.stat(path)
    except OSError as e:
        raise Refused(f"{path}: cannot read it: {reason(e)}")
    root = load_xml(data, path)
    if root.tag == "problem":
        raise Refused(f"{path}: a Polygon problem.xml, not an FPS file: name the package's folder instead")
    if root.tag != "fps":
        raise Refused(f"{path}: the root element is <{shown(root.tag)}>, not <fps>, so not an FPS file")
    items = root.findall("item")
    if not items:
        raise Refused(f"{path}: no problem (<item>) in it")
    tests = []
    for number, item in enumerate(items, start=1):
        # Each item is a problem of its own: named by its place and title.
        title = shown((item.findtext("title") or "").strip())
        name = path if len(items) == 1 else f"{path}:{number}({title})"
        try:
            tests += read_item(item, name, (st.st_dev, st.st_ino, number))
        except Refused as e:
            if refused is None:
                raise
            refused(e)
    return tests


def read_item(item, path, identity):
    sides, named_outputs = [], set()
    for tag, sample in (("test_input", "sample_input"), ("test_output", "sample_output")):
        # The import writes a non-empty sample as sample.in / sample.out
        # before the tests, so a test named sample overwrites it, and the
        # judge grades whatever sample.in is left as a test.
        node = item.find(sample)
        text = (node.text or "") if node is not None else ""
        named = {"sample": text.replace("\r\n", "\n").encode("utf-8")} if text else {}
        given = set()
        for number, node in enumerate(item.findall(tag)):
            key = node.get("name") or f"test{number}"
            if key in given:
                raise Refused(f"{path}: two {tag} named {shown(key)}")
            given.add(key)
            named[key] = (node.text or "").replace("\r\n", "\n").encode("utf-8")
        sides.append(named)
        if tag == "test_output":
            named_outputs = given
    inputs, outputs = sides
    # A sample.out without a sample.in is no test the judge runs.
    if "sample" not in inputs and "sample" not in named_outputs:
        outputs.pop("sample", None)
    if not inputs and not outputs:
        raise Refused(f"{path}: no test_input or test_output, and no sample")

    def source(key, ext, side):
        return BytesSource(f"{path}:{key}{ext}", side[key], ("fps",) + identity + (key, ext)) \
            if key in side else None

    tests = []
    # The judge client runs the stored NAME.in files in alphasort order,
    # which is by the whole file name: "a-b.in" before "a.in".
    for key in sorted(set(inputs) | set(outputs), key=lambda k: (k + ".in").encode("utf-8", "surrogateescape")):
        i, o = source(key, ".in", inputs), source(key, ".out", outputs)
        name = f"{path}:{key}"
        missing = None if i and o else (f"no reference: no test_output named {shown(key)}"
                                        + (", and sample_output is empty" if key == "sample" else "") if i else
                                        f"no input: no test_input named {shown(key)}")
        tests.append(Test(name, i, o, missing))
    return tests


class Unfit(ValueError):
    """A test whose bytes FPS cannot carry to HUSTOJ unchanged."""


def as_text(data, what):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Unfit(f"{what} is not UTF-8 (byte {e.start}), and FPS carries a test as XML text")
    bad = NOT_XML.search(text)
    if bad:
        offset = len(text[:bad.start()].encode("utf-8"))
        raise Unfit(f"{what} holds the control byte 0x{ord(bad.group()):02x} at byte {offset}, which XML 1.0 "
                    "cannot carry")
    return text


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\r", "&#13;")


def read_text(source, what):
    data = bytearray()

    class Into:
        @staticmethod
        def write(piece):
            data.extend(piece)

    source.copy_to(Into)
    try:
        return as_text(bytes(data), what)
    except Unfit as e:
        raise Refused(f"{e}: not exported to HUSTOJ")


def write(package, tests, options):
    mapping = list(numbered(tests, 1))
    # HUSTOJ keeps the limit to the millisecond: to it, not to 6 digits.
    seconds = f"{options.time_limit:.3f}".rstrip("0").rstrip(".")
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        '<fps version="1.2" url="https://github.com/zhblue/freeproblemset/">\n',
        '<generator name="quillbridge-export"/>\n',
        "<item>\n",
        f"<title>{TASK.capitalize()}</title>\n",
        f'<time_limit unit="s">{seconds}</time_limit>\n',
        f'<memory_limit unit="mb">{options.memory_limit}</memory_limit>\n',
        "<description></description>\n<input></input>\n<output></output>\n",
        "<sample_input></sample_input>\n<sample_output></sample_output>\n",
    ]
    crlf = 0
    for test, name in mapping:
        inp = read_text(test.inp, f"{test.inp.name}")
        ref = read_text(test.ref, f"{test.ref.name}")
        crlf += "\r\n" in inp or "\r\n" in ref
        # A comment ends at "--": the name, escaped for one line, without it.
        comment = escape(shown(test.name)).replace("--", "-\\x2d")
        parts.append(f"<!-- {name}: {comment} -->\n")
        parts.append(f'<test_input name="{name}">{escape(inp)}</test_input>\n')
        parts.append(f'<test_output name="{name}">{escape(ref)}</test_output>\n')
    spj = options.sources.single("checker-hustoj.cpp")
    with open(spj, "rb") as f:
        spj_text = as_text(f.read(), spj)
    parts += ["<hint></hint>\n<source></source>\n",
              f'<spj language="C++">{escape(spj_text)}</spj>\n', "</item>\n</fps>\n"]
    package.put(OUTPUT, data="".join(parts).encode("utf-8"))
    if crlf:
        note(f"note: {counted(crlf, 'test')} of {len(tests)} {'has' if crlf == 1 else 'have'} CR LF line ends, "
             "written as they are (each CR as &#13;); HUSTOJ's import will store each CR LF as LF, which changes "
             "no verdict, since the checker reads CR LF as LF")
    return mapping
