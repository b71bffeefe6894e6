"""What the two programs' command lines share: the start (the program's
name, errors as one line with exit 2), the checker, the archive caps, the
version, the files a package takes from the build or the install."""

import argparse
import os
import sys

from . import config, shared, yaml_xml
from .archive import MAX_MEMBERS, MAX_SIZE_MIB
from .shared import Refused, note, reason
from .find import Finder


def run(program, here, body):
    """body(here)'s exit status; every error one line on standard error,
    naming the path and the cause, and exit 2 (1 is for faulty tests)."""
    shared.PROG = os.path.basename(sys.argv[0]) or program
    try:
        return body(here)
    except Refused as e:
        return failed(str(e))
    except OSError as e:
        where = e.filename if e.filename is not None else program
        return failed(f"{where}: {reason(e)}")
    except KeyboardInterrupt:
        return 130
    except RecursionError:
        return failed("the folders are nested too deep to be searched")
    except Exception as e:  # a fault of this program: still one line, and exit 2
        return failed(f"unexpected error ({type(e).__name__}: {e})")


def failed(message):
    try:
        note(message)
    except OSError:
        pass
    return 2


def parser(usage, doc):
    summary, _, details = doc.split("\n\n", 2)
    return argparse.ArgumentParser(prog=shared.PROG, usage=usage, description=summary + "\n\n" + details,
                                   formatter_class=argparse.RawDescriptionHelpFormatter)


def default_checker(here):
    if config.CONFIGURED:
        return os.path.join(here, config.CHECKER)
    return os.path.join(os.path.dirname(here), "build", "checker")


def positive_int(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive whole number")
    return value


def add_common(p, here, checker=True):
    if checker:
        p.add_argument("--checker", default=default_checker(here), metavar="PATH",
                       help="the checker to grade with (default: %(default)s)")
    p.add_argument("--max-archive-size", type=positive_int, default=MAX_SIZE_MIB, metavar="MIB",
                   help="refuse a .zip whose members would unpack to more (default: %(default)s)")
    p.add_argument("--max-archive-members", type=positive_int, default=MAX_MEMBERS, metavar="N",
                   help="refuse a .zip of more members (default: %(default)s)")
    p.add_argument("--max-file-size", type=positive_int, default=yaml_xml.MAX_FILE_MIB, metavar="MIB",
                   help="refuse a file read whole (an FPS .xml, a problem.xml, a YAML file, gen/GEN, "
                        "grader.properties) that is larger (default: %(default)s)")
    p.add_argument("--version", action="store_true", help="print the version and exit")


def print_version():
    if not config.CONFIGURED:
        note("this is the source copy, which has no version; the build's copy (build/check-tests) has it")
        return 2
    shared.say(f"{shared.PROG} quillbridge-checker {config.VERSION}")
    return 0


def checked_checker(path):
    checker = os.path.realpath(path)
    if not os.path.exists(checker):
        raise Refused(f"no checker at {checker}: build it first")
    if not os.path.isfile(checker) or not os.access(checker, os.X_OK):
        raise Refused(f"{checker}: not an executable file, so not the checker")
    return checker


def found_tests(args, keep_going=False):
    """The tests the PATHs hold, and how many tasks were refused (none
    but with keep_going: each named on standard error)."""
    yaml_xml.MAX_FILE_MIB = args.max_file_size
    finder = Finder(args.max_archive_size, args.max_archive_members, keep_going)
    tests = finder.find(args.paths)
    if not tests and not finder.refused:
        raise Refused("no test directory (one holding quillbridge.in), package or task folder found")
    return tests, finder.refused


class Sources:
    """Where the files that go into a package come from: the build's, or
    the installed ones, beside the program (the source copy: the build's)."""

    def __init__(self, here, checker):
        self.here, self.checker = here, checker

    def path(self, name):
        if config.CONFIGURED:
            return os.path.join(self.here, name)
        return os.path.join(os.path.dirname(self.here), "build", name)

    def single(self, name):
        return self.need(os.path.join(self.path(config.SINGLE_DIR if config.CONFIGURED else "single"), name))

    def cms_binary(self):
        return self.need(self.path(config.CHECKER_CMS if config.CONFIGURED else "checker-cms"))

    @staticmethod
    def need(path):
        path = os.path.normpath(path)
        if not os.path.isfile(path):
            raise Refused(f"no {os.path.basename(path)} at {path}: build it first")
        return path
