"""What the layout modules share: the error for a package that cannot be
read, natural order, a folder-or-zip reader within bounds, and a writer
that gives the same bytes for the same tests."""

import os
import re
import stat
import tempfile
import zipfile

# An archive is only read within these: a zip bomb, or a zip of a whole
# disk handed over by mistake, stops with a message instead of filling
# memory.
MAX_MEMBERS = 100000
MAX_TOTAL_BYTES = 2 << 30

# Every member gets this time, so that the same tests make the same zip.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


class LayoutError(Exception):
    """A package that cannot be read at all; the message names it and why."""


class Test:
    """One test as read back: its name in messages and its two files' bytes."""

    def __init__(self, name, input_bytes, answer_bytes):
        self.name, self.input_bytes, self.answer_bytes = name, input_bytes, answer_bytes


def natural(text):
    """A key that orders "t2" before "t10"; ties keep the plain order."""
    return [int(run) if run.isdigit() else run for run in re.split(r"(\d+)", text)], text


def width(count):
    return max(2, len(str(count)))


def one_line(text):
    """A name fit for a one-line message or a comment: no line ends."""
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


PROLOG_PART = re.compile(rb"\s+|<\?.*?\?>|<!--.*?-->", re.S)


def refuse_doctype(raw, where):
    """An XML file with a DOCTYPE (where entities are declared) is refused:
    neither FPS nor problem.xml uses one, and an entity can expand a small
    file into a huge one. Only the prolog is looked at, so a test's text
    that reads "<!DOCTYPE" (in a CDATA section) is no reason."""
    at = 0
    if raw.startswith(b"\xef\xbb\xbf"):
        at = 3
    while True:
        m = PROLOG_PART.match(raw, at)
        if not m or m.end() == at:
            break
        at = m.end()
    if raw.startswith(b"<!DOCTYPE", at):
        raise LayoutError(f"{where}: a DOCTYPE, which this format has no use for (it may declare entities)")


def safe_member(name):
    """Whether a member name stays inside its package: relative, no "..",
    no empty part; a name with a backslash is refused, as Windows tools
    would read it as a folder."""
    if not name or name.startswith("/") or "\\" in name or "\0" in name:
        return False
    parts = name.split("/")
    return all(part not in ("", ".", "..") for part in parts)


class Tree:
    """The files of a package, a folder or a .zip, by their names with /
    between folders. Names in messages are FOLDER/MEMBER or ARCHIVE.zip:MEMBER."""

    def __init__(self, path):
        self.path = path
        self.zip = None
        self.files = {}  # name -> ZipInfo, or the path on disk
        if os.path.isdir(path):
            self.folder(path)
        elif os.path.isfile(path):
            self.archive(path)
        else:
            raise LayoutError(f"{path}: no such folder or file")

    def folder(self, top):
        for root, dirs, files in os.walk(top):
            dirs.sort()
            for f in files:
                full = os.path.join(root, f)
                name = os.path.relpath(full, top).replace(os.sep, "/")
                self.files[name] = full

    def archive(self, path):
        try:
            self.zip = zipfile.ZipFile(path)
            infos = self.zip.infolist()
        except (OSError, zipfile.BadZipFile, ValueError) as e:
            raise LayoutError(f"{path}: cannot read the archive: {e}") from None
        if len(infos) > MAX_MEMBERS:
            raise LayoutError(f"{path}: {len(infos)} members, more than the {MAX_MEMBERS} read")
        total = 0
        for info in infos:
            if info.is_dir():
                continue
            if info.flag_bits & 0x1:
                raise LayoutError(f"{path}:{info.filename}: an encrypted member, which is not read")
            if not safe_member(info.filename):
                raise LayoutError(f"{path}:{one_line(info.filename)}: a member name that leaves the package")
            if info.filename in self.files:
                raise LayoutError(f"{path}:{info.filename}: two members of this name")
            total += info.file_size
            if total > MAX_TOTAL_BYTES:
                raise LayoutError(f"{path}: more than {MAX_TOTAL_BYTES >> 30} GiB unpacked, more than is read")
            self.files[info.filename] = info

    def show(self, name):
        if self.zip is not None:
            return f"{self.path}:{name}"
        return os.path.join(self.path, *name.split("/"))

    def has(self, name):
        return name in self.files

    def names(self):
        return list(self.files)

    def read(self, name):
        """The member's bytes; OSError (with the name) when it cannot be read."""
        where = self.files[name]
        if self.zip is None:
            st = os.stat(where)
            if not stat.S_ISREG(st.st_mode):
                raise OSError(f"{self.show(name)}: not a regular file")
            with open(where, "rb") as f:
                return f.read()
        try:
            with self.zip.open(where) as f:
                # The declared size bounds the read, so that a member that
                # unpacks to more than it says is refused, not believed.
                data = f.read(where.file_size + 1)
        except (zipfile.BadZipFile, NotImplementedError, RuntimeError, ValueError) as e:
            raise OSError(f"{self.show(name)}: {e}") from None
        if len(data) != where.file_size:
            raise OSError(f"{self.show(name)}: unpacks to another size than the archive says")
        return data

    def text(self, name):
        """The member as UTF-8 text; LayoutError when it is not."""
        try:
            return self.read(name).decode("utf-8")
        except OSError as e:
            raise LayoutError(f"cannot read {e}") from None
        except UnicodeDecodeError as e:
            raise LayoutError(f"{self.show(name)}: not UTF-8 text ({e.reason} at byte {e.start})") from None

    def close(self):
        if self.zip is not None:
            self.zip.close()


def read_pair(tree, name, input_member, answer_member, tests, faults):
    """Adds the test, or a fault naming what it lacks or cannot read."""
    data = []
    for member, what in ((input_member, "input"), (answer_member, "answer")):
        if not tree.has(member):
            faults.append(f"{tree.show(member)}: the {what} of test {name} is missing")
            return
        try:
            data.append(tree.read(member))
        except OSError as e:
            faults.append(f"{e}: the {what} of test {name} cannot be read")
            return
    tests.append(Test(tree.show(input_member), data[0], data[1]))


def replace_atomically(dest, write):
    """Calls write(file) on a temporary sibling of dest, then renames it to
    dest: an interrupted write leaves nothing under dest's name."""
    parent = os.path.dirname(os.path.abspath(dest))
    fd, temp = tempfile.mkstemp(dir=parent, prefix=os.path.basename(dest) + ".partial-")
    try:
        with os.fdopen(fd, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        mask = os.umask(0)
        os.umask(mask)
        os.chmod(temp, 0o666 & ~mask)
        os.replace(temp, dest)
    except BaseException:
        if os.path.exists(temp):
            os.remove(temp)
        raise


def write_zip(dest, entries):
    """A zip of entries {member name: path on disk, or bytes}, the members
    in sorted order with fixed times and modes: the same entries give the
    same bytes."""
    def write(f):
        with zipfile.ZipFile(f, "w", zipfile.ZIP_DEFLATED) as z:
            for name in sorted(entries):
                info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
                info.compress_type = zipfile.ZIP_DEFLATED
                info.create_system = 3
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                source = entries[name]
                size = len(source) if isinstance(source, bytes) else os.path.getsize(source)
                # Zip64 only where it is needed: some graders' unzip
                # code reads no Zip64 fields.
                with z.open(info, "w", force_zip64=size >= 1 << 31) as out:
                    if isinstance(source, bytes):
                        out.write(source)
                    else:
                        with open(source, "rb") as g:
                            while True:
                                piece = g.read(1 << 20)
                                if not piece:
                                    break
                                out.write(piece)
    replace_atomically(dest, write)
