#!/usr/bin/env python3
"""Fails when modules of a folder's Python code import each other, however
long the ring: a module that needs another's names at import time must not
be needed by it, or the first import of either sees the other half made.

    python3 tests/import_cycles.py [FOLDER ...]   (default: tools/)

Every *.py file below each FOLDER, and every file there that starts with a
python shebang, is parsed (not run); an import is followed when it names a
module of those folders: "from .x import y", "from . import x", "import
pkg.x", "from pkg import x". "from . import NAME", where NAME is no module,
is an import of the package's __init__. Exit 0 with nothing printed when
there is no cycle; else each cycle, one line, and exit 1."""

import ast
import os
import sys


def modules(root):
    """{dotted module name: path} of the Python files below root."""
    found = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for name in sorted(files):
            path = os.path.join(folder, name)
            if name.endswith(".py"):
                stem = name[:-3]
            else:
                try:
                    with open(path, "rb") as f:
                        first = f.readline()
                except OSError:
                    continue
                if not (first.startswith(b"#!") and b"python" in first):
                    continue
                stem = name
            parts = os.path.relpath(folder, root).split(os.sep)
            parts = [] if parts == ["."] else parts
            if stem != "__init__":
                parts = parts + [stem]
            found[".".join(parts)] = path
    return found


def imports(name, path, known):
    """The modules of `known` that the module `name` (at `path`) imports."""
    with open(path, "rb") as f:
        tree = ast.parse(f.read(), path)
    package = name if path.endswith("__init__.py") else name.rpartition(".")[0]
    targets = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            targets.update(a.name for a in node.names)
        elif isinstance(node, ast.ImportFrom):
            if node.level:
                base = package.split(".") if package else []
                base = base[:len(base) - (node.level - 1)] if node.level > 1 else base
                base = ".".join(base + ([node.module] if node.module else []))
            else:
                base = node.module
            targets.add(base)
            targets.update(f"{base}.{a.name}" if base else a.name for a in node.names)
    found = set()
    for target in targets:
        # pkg.x.y imports pkg and pkg.x first.
        parts = target.split(".")
        for n in range(1, len(parts) + 1):
            prefix = ".".join(parts[:n])
            if prefix in known and prefix != name:
                found.add(prefix)
    return found


def cycles(graph):
    """Each cycle of the graph once, as a list of names, the first the
    least of them."""
    found = set()
    for start in sorted(graph):
        stack = [(start, [start])]
        while stack:
            node, path = stack.pop()
            for nxt in sorted(graph[node]):
                if nxt == start:
                    found.add(tuple(path))
                elif nxt > start and nxt not in path:
                    stack.append((nxt, path + [nxt]))
    return sorted(found)


def main(argv):
    roots = argv or [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")]
    known = {}
    for root in roots:
        if not os.path.isdir(root):
            sys.stderr.write(f"import_cycles: {root}: no such folder\n")
            return 2
        known.update(modules(root))
    graph = {}
    for name, path in known.items():
        try:
            graph[name] = imports(name, path, known)
        except (OSError, SyntaxError, ValueError) as e:
            sys.stderr.write(f"import_cycles: {path}: cannot parse it: {e}\n")
            return 2
    found = cycles(graph)
    for ring in found:
        print("import cycle: " + " -> ".join(list(ring) + [ring[0]]))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
