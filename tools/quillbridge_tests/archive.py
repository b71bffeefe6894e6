"""The .zip: how one is read, as a tree of folders and files from its
central directory, streamed member by member and never unpacked (the
package writer, package.py, writes one).

Before anything is read, an archive is refused when its members would
unpack to more than a cap on total size, or are more than a cap on count
(export's and check-tests' --max-archive-size and --max-archive-members),
and when a member is encrypted, compressed in a way this Python cannot
read, or named so that it could not be a file of a package. A symbolic
link is read as the file member it names, as unzip would make it; one
that leads out of the archive, to a folder or to nothing is refused."""

import os
import posixpath
import stat
import zipfile

from .shared import READ_ERRORS, Refused, counted, note, reason, shown
from .sources import Source

MAX_SIZE_MIB = 4096
MAX_MEMBERS = 50000


def readable_methods():
    methods = {zipfile.ZIP_STORED: "stored", zipfile.ZIP_DEFLATED: "Deflate"}
    try:
        import bz2  # noqa: F401
        methods[zipfile.ZIP_BZIP2] = "bzip2"
    except ImportError:
        pass
    try:
        import lzma  # noqa: F401
        methods[zipfile.ZIP_LZMA] = "LZMA"
    except ImportError:
        pass
    return methods


# The methods' names that an archiver may use, for the message.
METHOD_NAMES = {9: "Deflate64", 6: "Implode", 1: "Shrink", 93: "Zstandard", 95: "XZ", 98: "PPMd", 99: "AES"}


class ZipTree:
    is_files = False

    def __init__(self, archive, max_size_mib=MAX_SIZE_MIB, max_members=MAX_MEMBERS):
        self.archive = archive
        try:
            st = os.stat(archive)
            self.identity = (st.st_dev, st.st_ino)
            self.zip = zipfile.ZipFile(archive)
            infos = self.zip.infolist()
        except UnicodeDecodeError as e:
            raise Refused(f"{archive}: a member's name is marked as UTF-8 and is not ({e.reason} "
                          f"at byte {e.start}): cannot name it")
        except zipfile.BadZipFile as e:
            raise Refused(f"{archive}: not a readable zip archive: {e}")
        except READ_ERRORS as e:
            raise Refused(f"{archive}: cannot read the archive: {reason(e)}")
        if len(infos) > max_members:
            raise Refused(f"{archive}: {len(infos)} members, more than the {max_members} this reads "
                          "(--max-archive-members)")
        total = sum(i.file_size for i in infos)
        if total > max_size_mib * 2**20:
            raise Refused(f"{archive}: its members would unpack to {total} bytes, more than the "
                          f"{max_size_mib} MiB this reads (--max-archive-size)")
        methods = readable_methods()
        self.folders = {"": {}}
        self.members = {}
        self.real = {}  # a link's path -> the member it leads to
        links = {}
        for info in infos:
            name = info.filename
            where = f"{archive}:{name}"
            is_dir = name.endswith("/")
            parts = name.rstrip("/").split("/") if name.rstrip("/") else []
            if not parts or any(p in ("", ".", "..") for p in parts):
                raise Refused(f"{where}: a member's name that is no relative path in the archive")
            if info.flag_bits & 0x1:
                raise Refused(f"{where}: an encrypted member, which this cannot read")
            if not is_dir and info.compress_type not in methods:
                method = METHOD_NAMES.get(info.compress_type, f"method {info.compress_type}")
                raise Refused(f"{where}: compressed with {method}, which this cannot read "
                              "(Deflate, bzip2, LZMA or stored can be)")
            path = "/".join(parts)
            for depth in range(1, len(parts)):
                self.add("/".join(parts[:depth]), "dir", where)
            if info.create_system == 3 and stat.S_ISLNK(info.external_attr >> 16):
                links[path] = (self.link_text(info, where), where)
                continue
            self.add(path, "dir" if is_dir else "file", where)
            if not is_dir:
                self.members[path] = info
        for path, (text, where) in links.items():
            real = self.follow(path, links, where)
            self.add(path, "file", where)
            self.members[path], self.real[path] = self.members[real], real
            # A link is read as its file: its bytes count again.
            total += self.members[real].file_size
        if total > max_size_mib * 2**20:
            raise Refused(f"{archive}: its members, links read as the files they name, would unpack to {total} "
                          f"bytes, more than the {max_size_mib} MiB this reads (--max-archive-size)")
        if links:
            # unzip makes them links again; a grader that reads the .zip
            # itself gets the path text a link's member holds (DOMjudge's
            # import: ZipArchive::getFromName).
            note(f"note: {archive}: {counted(len(links), 'symbolic link')} read as the files they name, as unzip "
                 "makes them: DOMjudge's import, which reads the .zip itself, reads a link as the path it names")

    def link_text(self, info, where):
        if info.file_size > 4096:
            raise Refused(f"{where}: a symbolic link of {info.file_size} bytes, longer than any path")
        try:
            return self.zip.read(info).decode("utf-8", "surrogateescape")
        except READ_ERRORS as e:
            raise Refused(f"{where}: cannot read the symbolic link: {reason(e)}")

    def follow(self, path, links, where):
        """The file member the link `path` leads to, through other links."""
        seen = set()
        while path in links:
            if path in seen:
                raise Refused(f"{where}: a symbolic link loop in the archive")
            seen.add(path)
            target = posixpath.normpath(posixpath.join(posixpath.dirname(path), links[path][0]))
            if links[path][0].startswith("/") or target == ".." or target.startswith("../"):
                raise Refused(f"{where}: a symbolic link to {shown(links[path][0])}, out of the archive")
            path = target
        if path not in self.members:
            raise Refused(f"{where}: a symbolic link to {shown(path)}, which is no file of the archive "
                          "(a link to a folder is not followed in an archive)")
        return path

    def add(self, path, kind, where):
        parent, _, name = path.rpartition("/")
        entries = self.folders.setdefault(parent, {})
        if name in entries:
            if entries[name] == kind == "dir":
                return
            raise Refused(f"{where}: a second member of that name in the archive")
        entries[name] = kind
        if kind == "dir":
            self.folders.setdefault(path, {})

    def list(self, path):
        return list(self.folders[path].items())

    def folder_key(self, path):
        return ("zip",) + self.identity + (path,)

    @staticmethod
    def join(path, name):
        return f"{path}/{name}" if path else name

    def shown(self, path):
        return f"{self.archive}:{path}" if path else self.archive

    def source(self, path):
        return Member(self, path)


class Member(Source):
    def __init__(self, tree, path):
        self.tree, self.path = tree, path
        self.name = tree.shown(path)

    def key(self):
        return ("member",) + self.tree.identity + (self.tree.real.get(self.path, self.path),)

    def regular(self):
        return self.path in self.tree.members

    def open(self):
        if not self.regular():
            raise Refused(f"{self.name}: no such member")
        try:
            return self.tree.zip.open(self.tree.members[self.path])
        except READ_ERRORS as e:
            raise Refused(f"{self.name}: cannot read it: {reason(e)}")

    def basename(self):
        return self.path.rsplit("/", 1)[-1]
