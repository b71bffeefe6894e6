"""The .zip: how one is read, as a tree of folders and files from its
central directory, streamed member by member and never unpacked (the
package writer, package.py, writes one).

Before anything is read, an archive is refused when its members would
unpack to more than a cap on total size, or are more than a cap on count
(export's and check-tests' --max-archive-size and --max-archive-members),
and when a member is encrypted, compressed in a way this Python cannot
read, a link, or named so that it could not be a file of a package."""

import os
import stat
import zipfile

from .shared import READ_ERRORS, Refused, reason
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
            if info.create_system == 3 and stat.S_ISLNK(info.external_attr >> 16):
                raise Refused(f"{where}: a symbolic link, which this does not follow in an archive")
            path = "/".join(parts)
            for depth in range(1, len(parts)):
                self.add("/".join(parts[:depth]), "dir", where)
            self.add(path, "dir" if is_dir else "file", where)
            if not is_dir:
                self.members[path] = info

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
        return ("member",) + self.tree.identity + (self.path,)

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
