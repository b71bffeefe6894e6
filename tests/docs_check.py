#!/usr/bin/env python3
"""The docs' own checks: README.md and docs/*.md.

    docs_check.py check [--root DIR] [--build DIR] [--skip-compiling]
        Every relative link resolves (a file, and a heading's anchor where
        one is named). Every command block is named (```sh NAME), blocks of
        one name are the same, and .ci/run runs each name (run_doc NAME) and
        no other. With --build, every transcript (```console: "$ COMMAND"
        and its output) runs in a scratch copy of the clone whose `build`
        is DIR, and prints what the doc shows; with --skip-compiling, all but
        those that start a compiler (that compile a single file as their
        grader does).
    docs_check.py block NAME [--root DIR]
        The text of the command block NAME, for .ci/run to run.
    docs_check.py graders [--root DIR]
        The build's list of graders (CHECKER_GRADERS in CMakeLists.txt),
        then each place that names them by hand and what it names; `check`
        fails when one names other graders than the build's.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(`{3,})(.*)$")
LINK = re.compile(r"\[[^\]]*\]\(([^()\s]+)\)")
INLINE_CODE = re.compile(r"(`+).*?\1")
RUN_DOC = re.compile(r"^[^#\n]*?\brun_doc\s+([\w-]+)", re.M)
# A command that starts a C++ compiler: g++, /usr/bin/g++, clang++-14,
# x86_64-w64-mingw32-g++, ...
COMPILER = re.compile(r"(?:^|[\s;&|(])(?:\S*/)?(?:[\w.]+-)*(?:g\+\+|c\+\+|clang\+\+|gcc|clang)(?:-[\w.]+)?(?=\s)")


class Doc:
    def __init__(self, path, root):
        self.path = path
        self.name = os.path.relpath(path, root)
        with open(path, encoding="utf-8") as f:
            self.lines = f.read().split("\n")
        self.blocks = []  # (line number, info string, text)
        self.prose = []  # (line number, line) outside blocks
        fence, info, start, body = None, "", 0, []
        for number, line in enumerate(self.lines, 1):
            m = FENCE.match(line)
            if fence is None and m:
                fence, info, start, body = m.group(1), m.group(2).strip(), number, []
            elif fence is not None and line.strip() == fence:
                self.blocks.append((start, info, "\n".join(body) + "\n"))
                fence = None
            elif fence is not None:
                body.append(line)
            else:
                self.prose.append((number, line))
        if fence is not None:
            raise SystemExit(f"{self.name}:{start}: a code block that never ends")

    def anchors(self):
        """GitHub's anchors of the headings: lower case, punctuation dropped,
        blanks as hyphens, a repeated one numbered."""
        seen, found = {}, set()
        for _, line in self.prose:
            m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            text = re.sub(r"[`*_]|\[|\]\([^)]*\)|\]", "", m.group(1)).lower()
            slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            found.add(slug if n == 0 else f"{slug}-{n}")
        return found


def load(root):
    paths = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    return {os.path.realpath(p): Doc(p, root) for p in paths}


def check_links(docs, root, faults):
    for doc in docs.values():
        for number, line in doc.prose:
            for target in LINK.findall(INLINE_CODE.sub("", line)):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # a URL, not a file of the clone
                path, _, anchor = target.partition("#")
                where = os.path.realpath(os.path.join(os.path.dirname(doc.path), path)) if path else \
                    os.path.realpath(doc.path)
                if not os.path.exists(where) or not where.startswith(os.path.realpath(root) + os.sep):
                    faults.append(f"{doc.name}:{number}: the link {target} names no file of the clone")
                    continue
                if anchor:
                    linked = docs.get(where) or (Doc(where, root) if where.endswith(".md") else None)
                    if linked is None or anchor not in linked.anchors():
                        faults.append(f"{doc.name}:{number}: the link {target} names no heading there")


def named_blocks(docs, faults):
    """{name: text} of the command blocks, faults for the unnamed and the
    ones that disagree."""
    named = {}
    for doc in docs.values():
        for number, info, text in doc.blocks:
            words = info.split()
            if not words or words[0] not in ("sh", "console"):
                faults.append(f"{doc.name}:{number}: a code block is ```sh NAME (a command) or ```console "
                              "(a transcript)")
            elif words[0] == "sh":
                if len(words) != 2:
                    faults.append(f"{doc.name}:{number}: a command block needs its name: ```sh NAME")
                    continue
                if named.setdefault(words[1], text) != text:
                    faults.append(f"{doc.name}:{number}: the block {words[1]} differs from another of its name")
    return named


def check_ci(named, root, faults):
    with open(os.path.join(root, ".ci", "run"), encoding="utf-8") as f:
        ran = set(RUN_DOC.findall(f.read()))
    for name in sorted(set(named) - ran):
        faults.append(f"the docs' command block {name} is never run by .ci/run (run_doc {name})")
    for name in sorted(ran - set(named)):
        faults.append(f".ci/run runs the block {name}, which no doc has")


# The places that name every grader's adapter by hand: (file, where the
# passage starts, where it ends, what one name looks like in it; group 1 is
# the grader's name, as in CMakeLists.txt's CHECKER_GRADERS).
GRADER_PLACES = [
    ("README.md", r"^## Which program for which grader$", r"^\"Its package\"",
     r"^\|[^|]*\| `checker-([a-z]+)|; `checker-([a-z]+)"),
    ("docs/install.md", r"the graders' adapters", r"stripped", r"`(?:quillbridge-checker)?-([a-z]+)`"),
    ("docs/windows.md", r"This makes `build-windows/checker\.exe`", r"Each is static", r"`checker-([a-z]+)\.exe`"),
    ("docs/graders.md", r"^\| executable \| graders \|", r"^$", r"^\| `checker-([a-z]+)`"),
    ("docs/graders.md", r"the grader adapters", r"the bench's", r"`checker-([a-z]+)`"),
    ("docs/development.md", r"one entry program per grader's protocol", r"\);", r"`([a-z]+)\.cpp`"),
    ("CMakeLists.txt", r"adapters for", r";", r"\b(?!and\b)([A-Za-z]+)(?:/[A-Za-z]+)?"),
    ("tests/package_test.py", r"^ADAPTERS = \[", r"\]", r'"checker-([a-z]+)"'),
]


def build_graders(root):
    """(the graders of CHECKER_GRADERS, the other programs the build adds),
    from CMakeLists.txt."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^set\(CHECKER_GRADERS ([^)]*)\)", text, re.M)
    if not m:
        raise SystemExit("CMakeLists.txt: no set(CHECKER_GRADERS ...)")
    others = set(re.findall(r"^checker_add_executable\(checker-([a-z]+)", text, re.M))
    return m.group(1).split(), others


def grader_places(root):
    """[(file:line, the names found there)], one per place of GRADER_PLACES;
    a place whose passage is not found names nothing."""
    found = []
    for name, start, end, token in GRADER_PLACES:
        with open(os.path.join(root, name), encoding="utf-8") as f:
            text = f.read()
        m = re.search(start, text, re.M)
        if not m:
            found.append((f"{name}: (no passage matching {start!r})", []))
            continue
        e = re.compile(end, re.M).search(text, m.end() + 1)
        passage = text[m.end():e.start() if e else len(text)].replace("\\n\\\n", " ")
        names = [g for groups in re.findall(token, passage, re.M)
                 for g in ((groups,) if isinstance(groups, str) else groups) if g]
        line = text.count("\n", 0, m.start()) + 1
        found.append((f"{name}:{line}", [n.lower() for n in names]))
    return found


def check_graders(root, faults):
    graders, others = build_graders(root)
    for where, names in grader_places(root):
        named = set(names) - others
        if named != set(graders):
            missing = sorted(set(graders) - named)
            extra = sorted(named - set(graders))
            faults.append(f"{where}: names the graders {' '.join(sorted(named)) or '(none)'}, not the build's "
                          f"({' '.join(graders)}): missing {' '.join(missing) or 'none'}, "
                          f"not built {' '.join(extra) or 'none'}")


MARK = "\n@@docs-check@@\n"


def tree(top):
    """Every path under top, the build's link not followed."""
    found = set()
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


def check_transcripts(docs, root, build, skip_compiling, faults):
    """Each transcript is one shell session, from the top of a scratch copy
    of the clone, and must end there (a reader pastes the next one into the
    same shell) having written nothing in the clone but under build/, which
    git ignores."""
    for doc in docs.values():
        for number, info, text in doc.blocks:
            if info.split()[:1] != ["console"]:
                continue
            runs = transcript(text)
            if skip_compiling and any(COMPILER.search(command) for command, _ in runs):
                continue
            script = "".join(f"printf '{MARK}'\n{command}\n" for command, _ in runs)
            script += f"printf '{MARK}'\npwd -P\n"
            with tempfile.TemporaryDirectory(prefix="docs-check-") as scratch:
                for part in ("examples", "tests/fixtures"):
                    shutil.copytree(os.path.join(root, part), os.path.join(scratch, part), symlinks=True)
                os.symlink(os.path.realpath(build), os.path.join(scratch, "build"))
                before = tree(scratch)
                r = subprocess.run(["bash", "-c", script], cwd=scratch, capture_output=True, timeout=120)
                written = sorted(tree(scratch) - before)
                top = os.path.realpath(scratch)
            outputs = r.stdout.decode(errors="replace").split(MARK)[1:]
            if len(outputs) != len(runs) + 1:
                faults.append(f"{doc.name}:{number}: the transcript stopped early: {r.stderr.decode()}")
                continue
            for (command, want), got in zip(runs, outputs):
                if got.rstrip("\n") != want.rstrip("\n"):
                    faults.append(f"{doc.name}:{number}: `{command}` printed\n{got}\nnot\n{want}")
            if outputs[-1].rstrip("\n") != top:
                faults.append(f"{doc.name}:{number}: the transcript ends in {outputs[-1].rstrip()}, not at the "
                              "top of the clone where it began (put its cd in parentheses)")
            for path in written:
                faults.append(f"{doc.name}:{number}: the transcript wrote {path} in the clone, outside build/")


def transcript(text):
    """[(command, the output shown after it)]."""
    runs = []
    for line in text.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            runs.append([line[2:], ""])
        elif runs:
            runs[-1][1] += line + "\n"
    return [tuple(r) for r in runs]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["check", "block", "graders"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build")
    parser.add_argument("--skip-compiling", action="store_true")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if args.what == "graders":
        graders, _ = build_graders(root)
        print(f"CMakeLists.txt: CHECKER_GRADERS: {' '.join(graders)}")
        for where, names in grader_places(root):
            print(f"{where}: {' '.join(dict.fromkeys(names))}")
        return 0
    docs = load(root)
    faults = []
    named = named_blocks(docs, faults)
    if args.what == "block":
        if args.name not in named:
            print(f"no command block {args.name} in the docs", file=sys.stderr)
            return 2
        sys.stdout.write(named[args.name])
        return 0
    check_links(docs, root, faults)
    check_ci(named, root, faults)
    check_graders(root, faults)
    if args.build:
        check_transcripts(docs, root, args.build, args.skip_compiling, faults)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
