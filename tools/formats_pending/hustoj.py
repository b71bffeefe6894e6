"""HUSTOJ's FPS (Free Problem Set) XML file, as its import
(trunk/web/admin/problem_import_xml.php, import_fps) reads it: one <item>
with the title, the limits, each test as a test_input and a test_output of
the same name attribute (stored as NAME.in and NAME.out), and the special
judge's source in <spj language="C++">, stored as spj.cc.

FPS carries a test as XML text, so it can carry only what XML 1.0 text
can: UTF-8, and of the control bytes only tab, line feed and carriage
return. HUSTOJ's import then turns every CR LF into LF (mkdata in
web/include/problem.php). A test with any other byte, or with a CR LF,
is refused by the writer, with why, rather than stored changed."""

import re
import xml.etree.ElementTree as ET

from .common import LayoutError, refuse_doctype, Test, replace_atomically, width

NAME = "hustoj"

# What export writes when no limit is given: HUSTOJ stores 0 for a limit
# the file lacks.
DEFAULT_TIME = 1.0
DEFAULT_MEMORY = 256

# XML 1.0's Char, less what the parser would fold (a lone CR is kept as
# &#13;; CR LF is refused for HUSTOJ's sake, above).
NOT_XML = re.compile("[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]")


class Unfit(ValueError):
    """A test whose bytes FPS cannot carry to HUSTOJ unchanged."""


def as_text(data, what):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Unfit(f"{what} is not UTF-8 (byte {e.start}), and FPS carries a test as XML text") from None
    bad = NOT_XML.search(text)
    if bad:
        offset = len(text[:bad.start()].encode("utf-8"))
        raise Unfit(f"{what} holds the control byte 0x{ord(bad.group()):02x} at byte {offset}, "
                    "which XML 1.0 cannot carry")
    if "\r\n" in text:
        raise Unfit(f"{what} has CR LF line ends, which HUSTOJ's import stores as LF")
    return text


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\r", "&#13;"))


def seconds(value):
    return f"{value:g}"


def write(dest, tests, opts):
    """Refuses (Unfit, naming the test) a test FPS cannot carry; nothing
    is written then."""
    n = width(len(tests))
    bodies = []
    for i, test in enumerate(tests, start=1):
        stem = str(i).zfill(n)
        pair = []
        for path, what in ((test.input, "input"), (test.answer, "answer")):
            with open(path, "rb") as f:
                try:
                    pair.append(as_text(f.read(), f"the {what} of {test.name}"))
                except Unfit as e:
                    raise Unfit(f"{e}: not exported to HUSTOJ") from None
        bodies.append((stem, test, pair))
    with open(opts.checker_source, "rb") as f:
        spj = as_text(f.read(), opts.checker_source)
    time_limit = DEFAULT_TIME if opts.time_limit is None else opts.time_limit
    memory_limit = DEFAULT_MEMORY if opts.memory_limit is None else opts.memory_limit
    title = as_text(opts.title.encode("utf-8"), "the title")
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>\n',
        '<fps version="1.2" url="https://github.com/zhblue/freeproblemset/">\n',
        '<generator name="quillbridge-export"/>\n',
        "<item>\n",
        f"<title>{escape(title)}</title>\n",
        f'<time_limit unit="s">{seconds(time_limit)}</time_limit>\n',
        f'<memory_limit unit="mb">{memory_limit}</memory_limit>\n',
        "<description></description>\n<input></input>\n<output></output>\n",
        "<sample_input></sample_input>\n<sample_output></sample_output>\n",
    ]
    for stem, test, (inp, ans) in bodies:
        source = "".join(c if c.isprintable() else "?" for c in test.name)
        parts.append(f"<!-- {stem}: {escape(source).replace('--', '- -')} -->\n")
        parts.append(f'<test_input name="{stem}">{escape(inp)}</test_input>\n')
        parts.append(f'<test_output name="{stem}">{escape(ans)}</test_output>\n')
    parts += ["<hint></hint>\n<source></source>\n",
              f'<spj language="C++">{escape(spj)}</spj>\n', "</item>\n</fps>\n"]
    data = "".join(parts).encode("utf-8")
    replace_atomically(dest, lambda f: f.write(data))


def read(path):
    """The tests as HUSTOJ's import stores them: paired by the name
    attribute (NAME.in with NAME.out), or, without one, by position
    (testN.in with testN.out), each CR LF made LF."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise LayoutError(f"{path}: cannot read: {e.strerror}") from None
    refuse_doctype(raw, path)
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        raise LayoutError(f"{path}: not XML: {e}") from None
    if root.tag != "fps":
        raise LayoutError(f"{path}: the root element is <{root.tag}>, not <fps>")
    items = root.findall("item")
    if len(items) != 1:
        raise LayoutError(f"{path}: {len(items)} problems (<item>); a test set is one problem")
    item = items[0]
    sides = []
    for tag in ("test_input", "test_output"):
        named = {}
        for number, node in enumerate(item.findall(tag)):
            key = node.get("name") or f"test{number}"
            if key in named:
                raise LayoutError(f"{path}: two {tag} named {key}")
            named[key] = (node.text or "").replace("\r\n", "\n").encode("utf-8")
        sides.append(named)
    inputs, outputs = sides
    tests, faults = [], []
    # The judge client takes the stored NAME.in files in alphasort order.
    for key in sorted(inputs, key=lambda k: k.encode("utf-8")):
        if key in outputs:
            tests.append(Test(f"{path}:{key}.in", inputs[key], outputs[key]))
        else:
            faults.append(f"{path}: test_input {key} has no test_output of that name")
    for key in outputs:
        if key not in inputs:
            faults.append(f"{path}: test_output {key} has no test_input of that name")
    if not tests and not faults:
        raise LayoutError(f"{path}: no test_input or test_output")
    return tests, faults
