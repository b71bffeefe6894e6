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


MARK = "\n@@docs-check@@\n"


def check_transcripts(docs, root, build, skip_compiling, faults):
    """Each transcript is one shell session (a `cd` holds for the commands
    after it), from the top of a scratch copy of the clone."""
    for doc in docs.values():
        for number, info, text in doc.blocks:
            if info.split()[:1] != ["console"]:
                continue
            runs = transcript(text)
            if skip_compiling and any(COMPILER.search(command) for command, _ in runs):
                continue
            script = "".join(f"printf '{MARK}'\n{command}\n" for command, _ in runs)
            with tempfile.TemporaryDirectory(prefix="docs-check-") as scratch:
                for part in ("examples", "tests/fixtures"):
                    shutil.copytree(os.path.join(root, part), os.path.join(scratch, part), symlinks=True)
                os.symlink(os.path.realpath(build), os.path.join(scratch, "build"))
                r = subprocess.run(["bash", "-c", script], cwd=scratch, capture_output=True, timeout=120)
            outputs = r.stdout.decode(errors="replace").split(MARK)[1:]
            if len(outputs) != len(runs):
                faults.append(f"{doc.name}:{number}: the transcript stopped early: {r.stderr.decode()}")
                continue
            for (command, want), got in zip(runs, outputs):
                if got.rstrip("\n") != want.rstrip("\n"):
                    faults.append(f"{doc.name}:{number}: `{command}` printed\n{got}\nnot\n{want}")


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
    parser.add_argument("what", choices=["check", "block"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build")
    parser.add_argument("--skip-compiling", action="store_true")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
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
    if args.build:
        check_transcripts(docs, root, args.build, args.skip_compiling, faults)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
