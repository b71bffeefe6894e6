"""The package writer: a package's files written into a folder, a .zip or
one file, and put in the output's place in one step."""

import os
import shutil
import signal
import stat
import sys
import tempfile
import zipfile

from .shared import Refused
from .sources import FileSource

# What a layout's packing(output) returns: the package as a folder, as a
# .zip, or as one file (whose one put() is the whole package).
FOLDER, ZIP, FILE = "folder", "zip", "file"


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
    output (`packing`: FOLDER, ZIP, or FILE, one file whose one put()
    is the whole package) and put in the output's place by finish()
    in one step, so that the output's name holds the old package or the
    new one, whole, at every moment."""

    def __init__(self, output, packing):
        self.output, self.packing = output, packing
        self.written = 0
        self.mask = umask()
        parent = os.path.dirname(os.path.abspath(output))
        prefix = "." + os.path.basename(output) + ".partial-"
        if packing == FILE:
            fd, self.temp = tempfile.mkstemp(dir=parent, prefix=prefix)
            self.zip = os.fdopen(fd, "wb")  # closed as a ZipWriter is
        elif packing == ZIP:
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
        if self.packing == FILE:
            self.zip.write(data) if data is not None else source.copy_to(self.zip)
        elif self.packing == ZIP:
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
        if self.packing != FOLDER:
            self.zip.close()
            os.chmod(self.temp, 0o666 & ~self.mask)
        else:
            os.chmod(self.temp, 0o777 & ~self.mask)
        output = self.output
        if not os.path.lexists(output):
            os.rename(self.temp, output)
        elif self.packing != FOLDER and not (os.path.isdir(output) and not os.path.islink(output)):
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
        if self.packing != FOLDER:
            try:
                self.zip.close()
            except OSError:
                pass
            os.remove(self.temp)
        else:
            shutil.rmtree(self.temp, ignore_errors=True)


class ZipWriter:
    """A .zip written member by member into the binary file `file`, the
    same bytes for the same members: fixed times, Unix modes. A test is
    stored as it is: Deflate runs at some 50 MB/s, twenty times slower than
    a copy, and tests of hundreds of MiB are common; the few files the
    export makes itself are deflated."""

    def __init__(self, file):
        self.file = file
        self.zip = zipfile.ZipFile(file, "w", zipfile.ZIP_DEFLATED)

    def put(self, name, mode, source=None, data=None):
        info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED if data is not None else zipfile.ZIP_STORED
        info.create_system = 3
        info.external_attr = (stat.S_IFREG | mode) << 16
        # A member past 2 GiB needs the Zip64 header before its bytes, which
        # zipfile writes only when told: it cannot go back for it.
        big = source is not None and source.size() > zipfile.ZIP64_LIMIT
        with self.zip.open(info, "w", force_zip64=big) as f:
            if data is not None:
                f.write(data)
            else:
                source.copy_to(f)

    def close(self):
        # ZipFile leaves a file it was given open: closed here, so that a
        # failure of the last write, which may show only at the close, is
        # seen.
        try:
            self.zip.close()
        finally:
            self.file.close()
