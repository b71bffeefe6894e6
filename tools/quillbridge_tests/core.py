"""What the tools' modules share: errors, output, names, the trees that
tests are read from, a test, and the package writer."""

import os
import re
import shutil
import signal
import stat
import sys
import tempfile
import zipfile
import zlib

IN, OUT, OK = "quillbridge.in", "quillbridge.out", "quillbridge.ok"
TASK = "quillbridge"
# A layout's read() returns it for `owned` when it read the whole subtree.
ALL = "*"

# The name the program was called by (set by cli.start), so that an
# installed copy (quillbridge-check-tests) names itself.
PROG = "check-tests"


class Refused(Exception):
    """An error that ends the run with exit 2: one line, the path first,
    then the cause."""


# What reading a file, or an archive's member, raises.
READ_ERRORS = (OSError, zipfile.BadZipFile, EOFError, ValueError, zlib.error, NotImplementedError, RuntimeError)


def encoded(text):
    # Names come from the file system as it decoded them; their bytes go
    # out as they were, whatever the stream's encoding would refuse, but
    # for the control characters, escaped, so that a report line or an
    # error stays one line.
    text = re.sub(r"[\x00-\x08\x0a-\x1f\x7f]", lambda m: f"\\x{ord(m.group()):02x}", text)
    return text.encode("utf-8", "surrogateescape")


def say(line):
    """One line on standard output."""
    try:
        sys.stdout.flush()
        sys.stdout.buffer.write(encoded(line) + b"\n")
        sys.stdout.buffer.flush()
    except OSError as e:
        # What is left in the stream's buffer goes nowhere at the exit,
        # instead of a second report of the same error.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        raise Refused(f"standard output: {reason(e)}")


def note(line):
    """One line on standard error, after the program's name."""
    sys.stdout.flush()
    sys.stderr.flush()
    sys.stderr.buffer.write(encoded(f"{PROG}: {line}") + b"\n")
    sys.stderr.buffer.flush()


def shown(text):
    """`text` as printable text alone, for a line of metadata: a backslash,
    every character that is not printable (controls, U+0085, U+2028,
    U+2029, which end a YAML comment) and every byte of a name that is not
    UTF-8 as a backslash escape, so that the text cannot end its line and
    the name can be read back from it."""
    out = []
    for c in text:
        n = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif 0xDC80 <= n <= 0xDCFF:  # a byte that was not UTF-8
            out.append(f"\\x{n - 0xDC00:02x}")
        elif c.isprintable() and c != "\ufeff":
            out.append(c)
        elif n < 0x100:
            out.append(f"\\x{n:02x}")
        elif n < 0x10000:
            out.append(f"\\u{n:04x}")
        else:
            out.append(f"\\U{n:08x}")
    return "".join(out)


def natural(text):
    """A key that orders "t2" before "t10"; ties keep the plain order. Only
    ASCII digits make a number."""
    return [int(run) if run[:1] in "0123456789" and run else run
            for run in re.split(r"([0-9]+)", text)], text


def counted(n, word):
    return f"{n} {word}" + ("" if n == 1 else "s")


class Source:
    """A file a test is made of, in a folder or in an archive."""

    name = ""  # how reports name it

    def key(self):
        """What makes two names of one real file equal."""
        raise NotImplementedError

    def regular(self):
        """Whether it is a regular file (links followed)."""
        raise NotImplementedError

    def open(self):
        """A binary stream of its bytes (raises Refused)."""
        raise NotImplementedError

    def basename(self):
        return self.name.replace(":", "/").rsplit("/", 1)[-1]

    def read(self, limit=-1):
        """Its bytes (the first `limit` of them, where given), or None if it
        is not a readable regular file."""
        if not self.regular():
            return None
        try:
            with self.open() as f:
                return f.read(limit)
        except (Refused,) + READ_ERRORS:
            return None

    def copy_to(self, f):
        """Writes its bytes into the binary stream f, in pieces (a test may
        be larger than memory wants). A read error is the test's: Refused."""
        with self.open() as g:
            while True:
                try:
                    piece = g.read(1 << 20)
                except READ_ERRORS as e:
                    raise Refused(f"{self.name}: cannot read it: {reason(e)}")
                if not piece:
                    return
                f.write(piece)


def reason(e):
    return e.strerror if isinstance(e, OSError) and e.strerror else str(e) or type(e).__name__


class FileSource(Source):
    def __init__(self, path):
        self.name = self.path = path

    def key(self):
        try:
            st = os.stat(self.path)
            return ("file", st.st_dev, st.st_ino)
        except OSError:
            return ("path", os.path.abspath(self.path))

    def regular(self):
        try:
            return stat.S_ISREG(os.stat(self.path).st_mode)
        except OSError:
            return False

    def open(self):
        try:
            return open(self.path, "rb")
        except OSError as e:
            raise Refused(f"{self.path}: cannot read it: {reason(e)}")

    def basename(self):
        return os.path.basename(self.path)


class BytesSource(Source):
    """A file held in memory: a test that a package carries inside another
    file (an FPS XML file's test_input), read out of it once."""

    def __init__(self, name, data, key):
        self.name, self.data, self._key = name, data, key

    def key(self):
        return self._key

    def regular(self):
        return True

    def open(self):
        import io
        return io.BytesIO(self.data)


class Test:
    """One test: its input and its reference (Sources; either may be
    None), the name reports give it, and, when it cannot be graded, why
    (`missing`)."""

    def __init__(self, name, inp, ref, missing=None):
        self.name, self.inp, self.ref, self.missing = name, inp, ref, missing

    def paired(self):
        """Why it cannot be exported (it lacks a file), or None."""
        if self.missing:
            return self.missing
        for source in (self.inp, self.ref):
            if not source.regular():
                return f"{source.basename()} is missing"
        return None


def pair(found, inp_name, ref_name, clash=lambda key, role: ""):
    """Tests from found: {key: [inputs, references]} (lists of Sources), in
    the natural order of their keys. A key with two files for one role is
    a faulty test, as Kilonova's importer makes it (`clash(key, role)`
    says what the grader does then)."""
    tests = []
    for key in sorted(found, key=natural):
        inps, refs = found[key]
        name = (inps or refs)[0].name
        if len(inps) > 1 or len(refs) > 1:
            role, many = ("input", inps) if len(inps) > 1 else ("reference", refs)
            files = " and ".join(s.basename() for s in many)
            tests.append(Test(name, None, None, f"two files for its {role}: {files}"
                              + clash(key, role)))
        elif inps and refs:
            tests.append(Test(name, inps[0], refs[0]))
        elif inps:
            tests.append(Test(name, inps[0], None, f"no reference: {ref_name(key)} is missing"))
        else:
            tests.append(Test(name, None, refs[0], f"no input: {inp_name(key)} is missing"))
    return tests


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


def umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def pause_for_tests(step):
    """The tests' way to stop an export at a step: with
    QUILLBRIDGE_EXPORT_STOP_AFTER=STEP (N, after its Nth file, or
    "swapped", after the new package took the output's name) the process
    stops itself (SIGSTOP), for the test to kill it there."""
    if os.environ.get("QUILLBRIDGE_EXPORT_STOP_AFTER") == str(step):
        os.kill(os.getpid(), signal.SIGSTOP)


def exchange(a, b):
    """Swaps the names a and b in one step (Linux's renameat2 with
    RENAME_EXCHANGE); False where the system or the file system has no
    such step."""
    # QUILLBRIDGE_EXPORT_NO_SWAP: the tests' way to be where there is none.
    if not sys.platform.startswith("linux") or os.environ.get("QUILLBRIDGE_EXPORT_NO_SWAP"):
        return False
    import ctypes
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        call = libc.renameat2
    except (OSError, AttributeError):  # a C library older than glibc 2.28
        return False
    at_fdcwd, rename_exchange = -100, 2
    call.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_uint]
    if call(at_fdcwd, os.fsencode(a), at_fdcwd, os.fsencode(b), rename_exchange) == 0:
        return True
    errno = ctypes.get_errno()
    if errno in (22, 38, 95):  # EINVAL, ENOSYS, EOPNOTSUPP: not on this file system
        return False
    raise OSError(errno, os.strerror(errno), b)


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    else:
        os.remove(path)


class Package:
    """The files of a package, written into a temporary sibling of the
    output (a folder, a .zip, or one file: as_zip "file", whose one put()
    is the whole package) and put in the output's place by finish()
    in one step, so that the output's name holds the old package or the
    new one, whole, at every moment."""

    def __init__(self, output, as_zip):
        self.output, self.as_zip = output, as_zip
        self.written = 0
        self.mask = umask()
        parent = os.path.dirname(os.path.abspath(output))
        prefix = "." + os.path.basename(output) + ".partial-"
        if as_zip == "file":
            fd, self.temp = tempfile.mkstemp(dir=parent, prefix=prefix)
            self.zip = os.fdopen(fd, "wb")  # closed as a ZipWriter is
        elif as_zip:
            from .archive import ZipWriter
            fd, self.temp = tempfile.mkstemp(dir=parent, prefix=prefix)
            self.zip = ZipWriter(os.fdopen(fd, "wb"))
        else:
            self.temp = tempfile.mkdtemp(dir=parent, prefix=prefix)

    def put(self, name, source=None, data=None, executable=False):
        """The file `name` (with / between folders): a copy of the Source
        `source` (or of the file at that path), or the bytes `data`."""
        if isinstance(source, str):
            source = FileSource(source)
        mode = 0o755 if executable else 0o644
        if self.as_zip == "file":
            self.zip.write(data) if data is not None else source.copy_to(self.zip)
        elif self.as_zip:
            self.zip.put(name, mode, source, data)
        else:
            path = os.path.join(self.temp, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data) if data is not None else source.copy_to(f)
            os.chmod(path, mode & ~self.mask)
        self.written += 1
        pause_for_tests(self.written)

    def finish(self):
        if self.as_zip:
            self.zip.close()
            os.chmod(self.temp, 0o666 & ~self.mask)
        else:
            os.chmod(self.temp, 0o777 & ~self.mask)
        output = self.output
        if not os.path.lexists(output):
            os.rename(self.temp, output)
        elif self.as_zip and not (os.path.isdir(output) and not os.path.islink(output)):
            os.replace(self.temp, output)  # a file's rename over a file is one step
        elif exchange(self.temp, output):
            pause_for_tests("swapped")
            remove(self.temp)  # the old package, now under the temporary name
        elif os.path.isdir(output) and not os.path.islink(output) and not os.listdir(output):
            os.rename(self.temp, output)  # over an empty folder: one step too
        else:
            raise Refused(f"{output}: this system cannot swap a package with another in one step, "
                          "so it is not replaced: remove it first, or name another output")

    def discard(self):
        if self.as_zip:
            try:
                self.zip.close()
            except OSError:
                pass
            os.remove(self.temp)
        else:
            shutil.rmtree(self.temp, ignore_errors=True)


def load_yaml(source):
    """The YAML document in `source`, as the graders read it
    (yaml.safe_load)."""
    yaml = need_yaml(source.name)
    data = source.read()
    if data is None:
        raise Refused(f"{source.name}: not a readable regular file")
    try:
        return yaml.safe_load(data.decode("utf-8"))
    except UnicodeDecodeError as e:
        raise Refused(f"{source.name}: not UTF-8 (byte {e.start})")
    except yaml.YAMLError as e:
        raise Refused(f"{source.name}: not YAML that the graders read: " + shown(" ".join(str(e).split())))
    except RecursionError:
        raise Refused(f"{source.name}: nested too deep to be read")


def dump_yaml(header, data, where):
    """`header` (comment lines, each printable) and the mapping `data` as
    YAML, written by yaml.safe_dump so that no value can add a key."""
    yaml = need_yaml(where)
    text = yaml.safe_dump(data, default_flow_style=False, sort_keys=False, allow_unicode=True, width=1 << 16)
    return ("".join(f"# {line}\n" for line in header) + text).encode("utf-8")


def need_yaml(where):
    try:
        import yaml
    except ImportError:
        raise Refused(f"{where}: needs PyYAML to be read or written (Debian: apt-get install python3-yaml)")
    return yaml


# What may come before an XML file's root element and after its
# declaration: space, processing instructions, comments.
PROLOG_PART = re.compile(rb"\s+|<\?.*?\?>|<!--.*?-->", re.S)


def load_xml(data, where):
    """The root element of the XML document `data` (bytes). A DOCTYPE, where
    entities are declared, is refused: neither FPS nor Polygon's
    problem.xml has one, and an entity can make a small file unpack into
    a huge one, or read another file. Only the prolog is looked at, so a
    test whose text reads "<!DOCTYPE" is no reason."""
    import xml.etree.ElementTree as ET
    at = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    while True:
        m = PROLOG_PART.match(data, at)
        if not m or m.end() == at:
            break
        at = m.end()
    if data.startswith(b"<!DOCTYPE", at):
        raise Refused(f"{where}: a DOCTYPE, which this format has no use for (it may declare entities)")
    try:
        return ET.fromstring(data)
    except ET.ParseError as e:
        raise Refused(f"{where}: not XML that the graders read: {e}")
    except (ValueError, LookupError) as e:  # an encoding expat does not read (GBK, say)
        raise Refused(f"{where}: its encoding cannot be read here ({e}): save it as UTF-8")
    except RecursionError:
        raise Refused(f"{where}: nested too deep to be read")
