"""The trees that tests are read from: a folder, as a layout reads it, of
the file system or of an archive."""

import os

from .shared import Refused, natural, note, reason
from .sources import FileSource


class Folder:
    """A folder of a tree (the file system, or an archive), as a layout
    reads it: its entries, its subfolders (links followed, each real
    folder once, loops refused), its files as Sources."""

    def __init__(self, finder, tree, path, stack=()):
        self.finder, self.tree, self.path = finder, tree, path
        self.stack = stack + (tree.folder_key(path),)
        self.name = tree.shown(path)
        self._entries = None

    def entries(self):
        """{name: "dir" | "file" | "other"}, links followed."""
        if self._entries is None:
            self._entries = dict(self.tree.list(self.path))
        return self._entries

    def has_dir(self, *names):
        folder = self
        for name in names:
            if folder.entries().get(name) != "dir":
                return False
            folder = folder.child(name)
        return True

    def child(self, name):
        path = self.tree.join(self.path, name)
        key = self.tree.folder_key(path)
        if key in self.stack:
            raise Refused(f"{self.tree.shown(path)}: a symbolic link loop: it leads back to "
                          f"{self.tree.shown(self.ancestor(key))}")
        return Folder(self.finder, self.tree, path, self.stack)

    def ancestor(self, key):
        path = self.path
        for _ in range(len(self.stack) - 1 - self.stack.index(key)):
            path = os.path.dirname(path) if self.tree.is_files else path.rpartition("/")[0]
        return path

    def file(self, name):
        return self.tree.source(self.tree.join(self.path, name))

    def shown_path(self, *names):
        """How reports name the path `names` below this folder."""
        path = self.path
        for name in names:
            path = self.tree.join(path, name)
        return self.tree.shown(path)

    def subfolders(self, skip=()):
        return [n for n, kind in sorted(self.entries().items(), key=lambda e: natural(e[0]))
                if kind == "dir" and n not in skip]

    def walk(self, skip=()):
        """This folder and every one below it, in natural order, but the
        subfolders named in `skip` (here, or below, by their name): each
        real folder below this one once (one reached again is named on
        standard error and read no more)."""
        yield self
        for name in self.subfolders(skip):
            child = self.child(name)
            if self.finder.enter(child):
                yield from child.walk(skip)


class FileTree:
    """The file system, as a tree."""

    is_files = True

    def list(self, path):
        try:
            with os.scandir(path) as it:
                entries = list(it)
        except OSError as e:
            raise Refused(f"{path}: cannot list the folder: {reason(e)}")
        found = []
        for e in entries:
            try:
                kind = "dir" if e.is_dir() else "file" if e.is_file() else "other"
                # A test folder whose link was left dangling is a test lost:
                # the setter must hear of it.
                if kind == "other" and e.is_symlink() and not os.path.exists(e.path):
                    note(f"warning: {e.path}: a symbolic link to nothing, skipped")
            except OSError:
                kind = "other"
            found.append((e.name, kind))
        return found

    def folder_key(self, path):
        try:
            st = os.stat(path)
        except OSError as e:
            raise Refused(f"{path}: cannot read the folder: {reason(e)}")
        return ("dir", st.st_dev, st.st_ino)

    @staticmethod
    def join(path, name):
        return os.path.join(path, name)

    @staticmethod
    def shown(path):
        return path

    @staticmethod
    def source(path):
        return FileSource(path)
