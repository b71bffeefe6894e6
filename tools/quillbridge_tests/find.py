"""The walk over the PATHs: every test found once, or a refusal that says
why not."""

import os

from . import layouts
from .archive import ZipTree
from .shared import ALL, Refused, note
from .trees import FileTree, Folder


class Finder:
    def __init__(self, max_archive_size, max_archive_members, keep_going=False):
        self.max_size, self.max_members = max_archive_size, max_archive_members
        # keep_going: a task refused is named in one line and the search
        # goes on (check-tests over a whole olympiad's tasks); otherwise
        # the first refusal ends the run (export, which writes one set).
        self.keep_going = keep_going
        self.refused = 0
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

    def task_refused(self, refusal):
        """A task (a package, an archive, an FPS item) that its grader
        refuses: the end of the run, or, with keep_going, one line and
        the search goes on."""
        if not self.keep_going:
            raise refusal
        self.refused += 1
        self.reached += 1
        note(str(refusal))

    def find_one(self, path):
        one_file = next((m for m in self.layouts if getattr(m, "SUFFIX", None)
                         and path.lower().endswith(m.SUFFIX)), None)
        if one_file and os.path.isfile(path):
            if self.enter_file(path):
                try:
                    self.add(one_file.read_file(path, self.max_size, self.task_refused))
                except Refused as e:
                    self.task_refused(e)
        elif os.path.isfile(path) and path.lower().endswith(".zip"):
            try:
                root = Folder(self, ZipTree(path, self.max_size, self.max_members), "")
            except Refused as e:
                return self.task_refused(e)
            if not self.enter(root):
                return
            unmarked = next((m for m in self.layouts if getattr(m, "UNMARKED_ZIP", False)), None)
            if self.marked(root) or unmarked is None:
                self.search(root, entered=True)
            else:  # none of the layouts' marks: the one layout that needs none
                try:
                    self.add(unmarked.read(root)[0])
                except Refused as e:
                    self.task_refused(e)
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

    def search(self, folder, entered=False, in_task=False):
        """The tasks at `folder` and below it. `in_task`: `folder` is
        inside a task read already (the folders its reader left, such as a
        Kattis package's attachments/ or a Hydro problem's additional_file/,
        which hold a task's samples, not a task of their own): a package
        with a mark is still found there, a folder of none of the marks is
        not read as one."""
        if not entered and not self.enter(folder):
            return
        readers = [m for m in self.layouts if m.claims(folder)]
        owned, batches = set(), []
        try:
            for m in readers:
                tests, own = m.read(folder)
                if own == ALL and len(readers) > 1:
                    other = next(r for r in readers if r is not m)
                    raise Refused(f"{folder.name}: read as {m.NAME} ({m.MARKS}) and as {other.NAME} "
                                  f"({other.MARKS}), which would read the same files: move one out")
                batches.append(tests)
                owned = ALL if own == ALL else owned | set(own)
            if not readers and not in_task:
                # A folder of none of the marks: the layout whose grader
                # reads one so (SYZOJ's data without data.yml), if any.
                for m in self.layouts:
                    read = getattr(m, "read_unmarked", None) and m.read_unmarked(folder)
                    if read:
                        batches.append(read[0])
                        owned = set(read[1])
                        break
        except Refused as e:
            # The task is refused whole: nothing of it, or below it, is read.
            return self.task_refused(e)
        for tests in batches:
            self.add(tests)
        if owned == ALL:
            return
        for name in folder.subfolders(owned):
            child = folder.child(name)
            self.search(child, in_task=in_task or bool(batches))

    def add(self, tests):
        # A test is its two real files: the same two again (another PATH, a
        # link to a folder read already) is that test once more. Within one
        # package the layout's reader has its grader's list, which may name
        # a test twice (problemtools runs a test linked into two groups in
        # each), so the package's own tests are all kept. One file in two
        # tests (a shared input, linked into both) is allowed: graders take
        # it so.
        first = {}
        for test in tests:
            self.reached += 1
            files = tuple(s.key() if s else None for s in (test.inp, test.ref))
            if files == (None, None):
                self.tests.append(test)
            elif files in self.by_files:
                note(f"{test.name} is {self.by_files[files].name}, read once")
            else:
                first.setdefault(files, test)
                self.tests.append(test)
        self.by_files.update(first)
