"""The files a test is made of: in a folder, in an archive, in memory."""

import os
import stat

from .shared import READ_ERRORS, Refused, reason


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
