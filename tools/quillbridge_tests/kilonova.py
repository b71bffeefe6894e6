"""Kilonova's test archive (domain/archive/test): tests keyed by their file
names anywhere in the archive, grader.properties, attachments/."""

import json
import os
import re

from .shared import ALL, TASK, Refused, counted, natural, numbered, shown, small
from .pairing import pair
from .package import ZIP
from .yaml_xml import read_whole

NAME = "kilonova"
MARKS = "grader.properties"
OUTPUT = TASK + ".zip"
GRADERS = ("Kilonova",)
# Its importer needs no mark (grader.properties is optional): a .zip in
# which no layout claims a folder is read as a Kilonova archive.
UNMARKED_ZIP = True

# What its archive import takes for a test's input and its output
# (archive.go, testInputSuffixes and testOutputSuffixes).
INPUTS = (".in", ".input")
OUTPUTS = (".out", ".output", ".ok", ".sol", ".a", ".ans")
# The keys of properties_file.go's PropertiesRaw, and the type of those
# that gorilla/schema decodes as numbers (any other value is a string).
KEYS = {"groups", "weights", "dependencies", "time", "memory", "tags", "source", "console_input", "test_name",
        "problem_name", "merge_attachments", "editors", "default_score", "score_precision", "scoring_strategy",
        "task_type", "communication_processes"}
FLOATS = {"time", "memory"}
INTS = {"score_precision": 2**31, "communication_processes": 2**63}
FLOAT = re.compile(r"[+-]?(([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?|inf|infinity|nan)", re.I)


def packing(output):
    return ZIP


def check_output(output):
    if not output.lower().endswith(".zip"):
        return "a Kilonova archive is a .zip: name an --output ending in .zip"
    return None


def claims(folder):
    return "grader.properties" in folder.entries()


def check_properties(source):
    """Refuses a properties file that Kilonova's ParsePropertiesFile
    refuses: a line (trimmed, not empty, not a # comment) without "=", a
    key it does not decode, a number it cannot parse, a line longer than
    its scanner's 64 KiB."""
    data = read_whole(source)
    for number, raw in enumerate(data.split(b"\n"), start=1):
        if len(raw) >= 65536:
            raise Refused(f"{source.name}: line {number} is longer than Kilonova reads (64 KiB)")
        line = raw.decode("utf-8", "surrogateescape").strip()
        if not line or line.startswith("#"):
            continue
        if "=" not in line:
            raise Refused(f"{source.name}: line {number} has no '=', so Kilonova refuses the archive "
                          "(Invalid properties file)")
        key, value = (part.strip() for part in line.split("=", 1))
        if key not in KEYS:
            raise Refused(f"{source.name}: line {number}: {shown(key)} is no key Kilonova reads, so it "
                          "refuses the archive")
        if key in FLOATS and value and not FLOAT.fullmatch(value) \
                or key in INTS and value and not (re.fullmatch(r"[+-]?[0-9]+", value) and small(value, 19)
                                                  and -INTS[key] <= int(value) < INTS[key]):
            raise Refused(f"{source.name}: line {number}: {key}={shown(value)} is not a number Kilonova "
                          "reads, so it refuses the archive")


def read(folder):
    # ProcessArchiveFile's rules: a file in an attachments/ or submissions/
    # folder (at any depth) is none of the tests, nor anything under
    # __MACOSX or named .DS_Store; NAME.txt is a score file, NAME.properties
    # a properties file; a test's key is its file name without the suffix
    # (or without "input"/"output" for a file whose path begins so).
    found = {}
    skip = ("attachments", "submissions", "__MACOSX")
    for here in folder.walk(skip):
        rel = here.path[len(folder.path):].lstrip("/" + os.sep).replace(os.sep, "/")
        for name, kind in sorted(here.entries().items()):
            if kind == "dir" or name == ".DS_Store":
                continue
            path = f"{rel}/{name}" if rel else name
            ext = os.path.splitext(name)[1].lower()
            if ext == ".properties":
                check_properties(here.file(name))
                continue
            if ext == ".txt":
                continue
            if ext in INPUTS or path.startswith("input"):
                side, suffixes, prefix = 0, INPUTS, "input"
            elif ext in OUTPUTS or path.startswith("output"):
                side, suffixes, prefix = 1, OUTPUTS, "output"
            else:
                continue
            stem, own = os.path.splitext(name)
            key = stem if own in suffixes else name[len(prefix):] if name.startswith(prefix) else name
            found.setdefault(key, [[], []])[side].append(here.file(name))
    # Its import refuses the whole archive for a test with two files for a
    # role, or with a file for one role only.
    for key in sorted(found, key=natural):
        for files, role in zip(found[key], ("input", "output")):
            if len(files) > 1:
                raise Refused(f'{folder.name}: Kilonova refuses the archive (Multiple {role} files for test '
                              f'"{shown(key)}"): {files[0].name} and {files[1].name}')
    lacking = [key for key in sorted(found, key=natural) if not all(found[key])]
    if lacking:
        key = lacking[0]
        inps, refs = found[key]
        has, lacks = (inps[0], "output") if inps else (refs[0], "input")
        more = f" ({counted(len(lacking) - 1, 'other test')} too)" if len(lacking) > 1 else ""
        raise Refused(f'{folder.name}: Kilonova refuses the archive (Missing input or output file for test '
                      f'"{shown(key)}"): {has.name} has no {lacks} file{more}')
    return pair(found, lambda k: f"{k}.in", lambda k: f"{k}.ok"), ALL


def write(package, tests, options):
    # N-NAME.in with N-NAME.ok make test N; grader.properties holds only
    # keys it decodes (properties_file.go, PropertiesRaw) and # comments; a
    # file in attachments/ is an attachment, its flags in NAME.att_props;
    # an executable attachment named checker.cpp is the standard checker,
    # called with CMS's arguments.
    mapping = [(t, f"{int(n)}-{TASK}") for t, n in numbered(tests, 1)]
    lines = ["# Made by quillbridge-export. Tests and where they came from:"]
    lines += [f"#   {name}: {shown(t.name)}" for t, name in mapping]
    lines += [
        f"problem_name={TASK}",
        f"test_name={TASK}",
        "console_input=false",
        f"time={options.time_limit}",
        f"memory={options.memory_limit}",
    ]
    package.put("grader.properties", data=("\n".join(lines) + "\n").encode())
    for test, name in mapping:
        package.put(name + ".in", test.inp)
        package.put(name + ".ok", test.ref)
    package.put("attachments/checker.cpp", options.sources.single("checker-kilonova.cpp"))
    props = {"visible": False, "private": True, "exec": True}
    package.put("attachments/checker.cpp.att_props", data=(json.dumps(props) + "\n").encode())
    return mapping
