"""The walk over the PATHs: every test found once, or a refusal that says
why not."""

import os

from . import layouts
from .archive import ZipTree
from .shared import ALL, Refused, note
from .trees import FileTree, Folder


class Finder:
    def __init__(self, max_archive_size, max_archive_members):
        self.max_size, self.max_members = max_archive_size, max_archive_members
        self.layouts = layouts()
        self.visited = {}  # a real folder -> the name it was first reached by
        self.tests = []
        self.by_files = {}  # the files of a test -> that test
        # Tests and folders reached, new or again: a PATH that reaches
        # none holds nothing for its setter, whatever the others hold.
        self.reached = 0

    def enter(self, folder):
        """True the first time a real folder is reached; afterwards it is
        named on standard error, and read no more."""
        key = folder.stack[-1]
        if key in self.visited:
            self.reached += 1
            note(f"{folder.name} is {self.visited[key]}, read once")
            return False
        self.visited[key] = folder.name
        return True

    def find(self, paths):
        for path in paths:
            reached = self.reached
            self.find_one(path)
            if self.reached == reached:
                raise Refused(f"{path}: no test directory (one holding quillbridge.in), package or task folder "
                              "found in it")
        return self.tests

    def find_one(self, path):
        one_file = next((m for m in self.layouts if getattr(m, "SUFFIX", None)
                         and path.lower().endswith(m.SUFFIX)), None)
        if one_file and os.path.isfile(path):
            if self.enter_file(path):
                self.add(one_file.read_file(path, self.max_size))
        elif os.path.isfile(path) and path.lower().endswith(".zip"):
            root = Folder(self, ZipTree(path, self.max_size, self.max_members), "")
            if not self.enter(root):
                return
            unmarked = next((m for m in self.layouts if getattr(m, "UNMARKED_ZIP", False)), None)
            if self.marked(root) or unmarked is None:
                self.search(root, entered=True)
            else:  # none of the layouts' marks: the one layout that needs none
                self.add(unmarked.read(root)[0])
        elif os.path.isdir(path):
            self.search(Folder(self, FileTree(), path))
        elif not os.path.lexists(path):
            raise Refused(f"{path}: no such folder, .zip or FPS .xml")
        elif os.path.islink(path) and not os.path.exists(path):
            raise Refused(f"{path}: a symbolic link to nothing")
        else:
            raise Refused(f"{path}: not a directory (nor a .zip, nor an FPS .xml)")

    def enter_file(self, path):
        """True the first time a file read as a package is named."""
        st = os.stat(path)
        key = ("one file", st.st_dev, st.st_ino)
        if key in self.visited:
            self.reached += 1
            note(f"{path} is {self.visited[key]}, read once")
            return False
        self.visited[key] = path
        return True

    def marked(self, root):
        tree = root.tree
        return any(m.claims(Folder(self, tree, path)) for path in tree.folders for m in self.layouts)

    def search(self, folder, entered=False):
        if not entered and not self.enter(folder):
            return
        readers = [m for m in self.layouts if m.claims(folder)]
        owned = set()
        for m in readers:
            tests, own = m.read(folder)
            if own == ALL and len(readers) > 1:
                other = next(r for r in readers if r is not m)
                raise Refused(f"{folder.name}: read as {m.NAME} ({m.MARKS}) and as {other.NAME} "
                              f"({other.MARKS}), which would read the same files: move one out")
            self.add(tests)
            if own == ALL:
                return
            owned |= set(own)
        for name in folder.subfolders(owned):
            child = folder.child(name)
            self.search(child)

    def add(self, tests):
        # A test is its two real files: the same two again (another PATH, a
        # link) is that test once more. One file in two tests (a shared
        # input, linked into both) is allowed: graders take it so.
        for test in tests:
            self.reached += 1
            files = tuple(s.key() if s else None for s in (test.inp, test.ref))
            if files == (None, None):
                self.tests.append(test)
            elif files in self.by_files:
                note(f"{test.name} is {self.by_files[files].name}, read once")
            else:
                self.by_files[files] = test
                self.tests.append(test)
