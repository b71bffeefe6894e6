"""One run of a solution on a test, as a grader runs it, then graded.

The solution runs in a bubblewrap sandbox (mode "bwrap"): no network, a pid
namespace of its own, the system read-only, and one writable folder, the
run's, on a tmpfs capped at the output limit, holding only the test's input
(bound read-only, so that it can be neither changed nor removed). Its first
process is the build's sandbox-launcher, which sets the limits, runs the
solution (as the slot's own unprivileged user when the runner is root),
measures it, and kills whatever it leaves. The output is copied out of the
sandbox by the launcher once every process is dead, and graded in a folder
of the host that the solution never saw: the input and the reference are
created there fresh, and the project's checker runs there.

Mode "none" runs the launcher alone, with the same limits and grading but
no isolation, and every outcome says so.

The limits the sandbox cannot keep apart where it is not root (the process
count outside a user namespace) are named in Outcome.message.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from . import cli, config
from .selfcheck import verdict_in
from .shared import IN, OK, OUT, Refused, reason
from .sources import FileSource

MODES = ("bwrap", "none")
# Each parallel slot's user, when the runner is root: users that own no
# file and no other process, one per slot, so that the process limit of
# one run cannot be used up by another's. A block of SLOTS users per
# runner, found from its pid (below 2^22, Linux's largest), so that two
# runners at once, or two tests, never share one: the highest is below
# 2^32 - 1.
SLOTS = 512
SLOT_UID = 2000000000 + os.getpid() % (1 << 22) * SLOTS
# Where the sandbox puts things (inside it).
BOX = "/box"
LAUNCHER_INSIDE = "/sandbox-launcher"
INPUT_INSIDE = "/input"
# The file system the sandbox's root shows, read-only, where it exists.
SYSTEM = ("/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc")
# Room on the run's tmpfs beyond the output limit: a full-size output
# still fits, with the small files a program may leave.
TMPFS_SLACK = 1 << 20
ENVIRONMENT = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
OFF = "isolation is off (--sandbox none): the solution sees and may change the whole machine"


class SandboxError(Refused):
    """The sandbox cannot run here, or broke: one line, what and how to go on."""


class Limits:
    def __init__(self, cpu=1.0, wall=None, memory=256 << 10, output=64 << 20, processes=64):
        self.cpu = float(cpu)
        self.wall = float(wall) if wall is not None else 2 * self.cpu + 1
        self.memory, self.output, self.processes = int(memory), int(output), int(processes)


class Outcome:
    def __init__(self, **fields):
        self.cpu = self.wall = 0.0
        self.memory = 0
        self.status = self.signal = self.limit = self.checker = self.checker_status = None
        self.memory_exact = False
        self.isolated = True
        self.message = ""
        self.__dict__.update(fields)

    def __repr__(self):
        return "Outcome(%s)" % ", ".join(f"{k}={v!r}" for k, v in sorted(self.__dict__.items()))


def here():
    """The folder of the program that was started, as the tools' own start finds it."""
    return os.path.dirname(os.path.realpath(sys.argv[0]))


def default_launcher(folder=None):
    folder = folder or here()
    if config.CONFIGURED:
        return os.path.normpath(os.path.join(folder, config.LAUNCHER))
    return os.path.join(os.path.dirname(folder), "build", "sandbox-launcher")


def go_on(what):
    return f"{what}; or run with --sandbox none, which isolates nothing"


_usable = {}


def check(mode, launcher=None):
    """Raises SandboxError when `mode` cannot run here."""
    if mode not in MODES:
        raise SandboxError(f"--sandbox {mode}: not a mode (bwrap or none)")
    if not sys.platform.startswith("linux"):
        raise SandboxError(f"the sandbox and its launcher run on Linux only, and this system is {sys.platform}")
    launcher = launcher or default_launcher()
    if not os.access(launcher, os.X_OK):
        raise SandboxError(f"no sandbox-launcher at {launcher}: build it first")
    if mode not in _usable:
        _usable[mode] = usable() if mode == "bwrap" else None
        if not _usable[mode] and os.geteuid() == 0:
            _usable[mode] = slot_users(launcher)
    if _usable[mode]:
        raise SandboxError(_usable[mode])


def slot_users(launcher):
    """Why the launcher cannot run a program as a slot's user here, or
    None: a root that is root of a user namespace alone has no such users."""
    folder = tempfile.mkdtemp(prefix="quillbridge-probe-")
    read, write = os.pipe()
    try:
        r = subprocess.run([launcher, "--dir", folder, "--report", str(write), "--uid", str(SLOT_UID),
                            "--gid", str(SLOT_UID), "--", "/bin/true"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
        os.close(write)
        write = None
        with os.fdopen(read, "rb") as f:
            said = f.read().decode("utf-8", "replace").strip()
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"{launcher}: cannot run it: {reason(e)}"
    finally:
        if write is not None:
            os.close(write)
        remove_tree(folder)
    if r.returncode == 0 and " status=0 " in said:
        return None
    cause = said.partition(" note=")[2] or (r.stderr.decode("utf-8", "replace").strip().splitlines()
                                            or ["no message"])[-1]
    return (f"root cannot run the solutions as the slots' own users (uid {SLOT_UID} and up) here ({cause}); "
            "root of a user namespace may have no other users: run it as another user")


def usable():
    """Why bubblewrap cannot make this module's sandbox here, or None."""
    bwrap = shutil.which("bwrap")
    if not bwrap:
        return go_on("bubblewrap (bwrap) is not installed: apt-get install bubblewrap")
    try:
        r = subprocess.run(bwrap_argv(bwrap, 1 << 20) + SEALED + ["--", "/bin/true"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
    except (OSError, subprocess.TimeoutExpired) as e:
        return go_on(f"{bwrap}: cannot run it: {reason(e)}")
    if r.returncode != 0:
        said = (r.stderr.decode("utf-8", "replace").strip().splitlines() or ["no message"])[-1]
        return go_on(f"bubblewrap cannot make a sandbox here ({said}); user namespaces may be forbidden "
                     "(sysctl kernel.unprivileged_userns_clone=1, user.max_user_namespaces)")
    return None


def bwrap_argv(bwrap, size):
    argv = [bwrap, "--unshare-ipc", "--unshare-pid", "--unshare-net", "--unshare-uts", "--unshare-cgroup-try",
            "--die-with-parent", "--as-pid-1", "--new-session"]
    for path in SYSTEM:
        if os.path.islink(path):
            argv += ["--symlink", os.readlink(path), path]
        elif os.path.isdir(path):
            argv += ["--ro-bind", path, path]
    return argv + ["--proc", "/proc", "--dev", "/dev", "--perms", "0755", "--size", str(size),
                   "--tmpfs", BOX, "--chdir", BOX]


# Last, after every mount point is made: the sandbox's own root and /dev
# are tmpfs that its user owns where it is not root, uncapped; read-only,
# they leave the run's folder the one place it can write.
SEALED = ["--remount-ro", "/", "--remount-ro", "/dev"]


def reachable(binds):
    """The arguments that bind each of `binds` at its own path, read-only,
    with the folders above it made searchable by the solution's user
    (bubblewrap would make them 0700)."""
    argv, made = [], set(SYSTEM)
    for path in binds:
        path = os.path.abspath(path)
        above = []
        folder = os.path.dirname(path)
        while folder not in ("/", "") and folder not in made:
            above.append(folder)
            made.add(folder)
            folder = os.path.dirname(folder)
        for folder in reversed(above):
            argv += ["--perms", "0755", "--dir", folder]
        argv += ["--ro-bind", path, path]
    return argv


def fresh(path, source):
    """The file `path` made new with the bytes of `source`: never through a
    link, never over a file."""
    try:
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
        with os.fdopen(fd, "wb") as f:
            source.copy_to(f)
    except OSError as e:  # a full scratch disk, most likely
        raise Refused(f"{path}: cannot write it: {reason(e)}")


def readable_as_is(source, root):
    """Whether the test's own file can be bound in as it is: a file of the
    file system that the solution's user may read."""
    if not isinstance(source, FileSource) or not source.regular():
        return False
    return not root or os.stat(source.path).st_mode & 0o004


def run(command, test, io, limits, mode, slot, binds=(), checker=None, launcher=None):
    """Runs `command` (argv, paths absolute) on `test` and grades it; an Outcome."""
    if io not in ("file", "stdio"):
        raise SandboxError(f"io {io!r}: file or stdio")
    if not 0 <= slot < SLOTS:
        raise SandboxError(f"slot {slot}: at most {SLOTS} runs at once")
    launcher = os.path.abspath(launcher or default_launcher())
    checker = os.path.abspath(checker or cli.default_checker(here()))
    root = os.geteuid() == 0
    work = tempfile.mkdtemp(prefix="quillbridge-run-")
    try:
        if mode == "none" and root:
            os.chmod(work, 0o711)  # the slot's user reaches its folder, and lists nothing here
        out_path = os.path.join(work, OUT)
        out_fd = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        report_r, report_w = os.pipe()
        try:
            if mode == "none":
                inp, dir_ = None, os.path.join(work, "run")
                os.mkdir(dir_, 0o755)
                if io == "file":
                    fresh(os.path.join(dir_, IN), test.inp)
                    os.chmod(os.path.join(dir_, IN), 0o444)
            else:
                dir_ = BOX
            if io == "stdio" or mode == "bwrap":
                # Bound in as it is where it can be; otherwise (a member of
                # an archive, a file the slot's user may not read, or no
                # sandbox to bind into) a copy.
                if mode == "bwrap" and readable_as_is(test.inp, root):
                    inp = os.path.realpath(test.inp.path)
                else:
                    inp = os.path.join(work, "input")
                    fresh(inp, test.inp)
            argv = [launcher if mode == "none" else LAUNCHER_INSIDE,
                    "--cpu", repr(limits.cpu), "--wall", repr(limits.wall),
                    "--fsize", str(limits.output), "--nproc", str(limits.processes),
                    "--as", str(limits.memory), "--dir", dir_, "--io", io,
                    "--out", str(out_fd), "--report", str(report_w)]
            if io == "stdio":
                argv += ["--input", inp if mode == "none" else INPUT_INSIDE]
            if root:
                argv += ["--uid", str(SLOT_UID + slot), "--gid", str(SLOT_UID + slot)]
            if mode == "bwrap":
                outer = bwrap_argv(shutil.which("bwrap") or "bwrap", limits.output + TMPFS_SLACK)
                outer += ["--ro-bind", launcher, LAUNCHER_INSIDE]
                outer += ["--ro-bind", inp, BOX + "/" + IN if io == "file" else INPUT_INSIDE]
                outer += reachable(binds) + SEALED
                argv = outer + ["--"] + argv + ["--pidns", "--capped"]
            argv += ["--"] + list(command)
            try:
                proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, pass_fds=(out_fd, report_w),
                                        env=dict(ENVIRONMENT, HOME=dir_))
            except OSError as e:
                raise SandboxError(f"{argv[0]}: cannot run it: {reason(e)}")
        except BaseException:
            os.close(report_r)
            raise
        finally:
            os.close(out_fd)
            os.close(report_w)
        try:
            _, err = proc.communicate()
            with os.fdopen(report_r, "rb") as f:
                report = f.read().decode("utf-8", "replace")
        except BaseException:
            proc.kill()
            proc.wait()
            raise
        outcome = outcome_of(report, err, mode, root, limits)
        if outcome.output == "error":  # the host's side: never the solution's fault
            raise SandboxError(f"{out_path}: cannot copy the output of {test.name} out of the sandbox "
                               "(is the scratch disk full?)")
        if outcome.output != "regular":
            os.remove(out_path)
        if outcome.status == 0 and outcome.limit is None:
            grade(checker, test, work, outcome)
        return outcome
    finally:
        remove_tree(work)


def remove_tree(path):
    """rmtree, with a second try over the folders that the solution closed
    to their owner."""
    try:
        shutil.rmtree(path)
    except OSError:
        for here, folders, _ in os.walk(path):  # top-down: each opened before it is entered
            for folder in folders:
                try:
                    os.chmod(os.path.join(here, folder), 0o700)
                except OSError:
                    pass
        shutil.rmtree(path, ignore_errors=True)


def outcome_of(report, err, mode, root, limits):
    """The launcher's line of figures as an Outcome; a limit it passed
    without being stopped (it ended between the limit and the stop) is
    named too."""
    line = report.strip()
    fields, _, note = line.partition(" note=")
    got = dict(part.split("=", 1) for part in fields.split() if "=" in part)
    if not line or "maxrss" not in got:
        said = (err.decode("utf-8", "replace").strip().splitlines() or ["no message"])[-1]
        raise SandboxError(f"the sandbox failed before the solution ended: {said}")
    messages = [] if note == "-" else [note]
    if mode == "none":
        messages.append(OFF)
        if not root:
            messages.append("its process limit counts every process of this user, and its orphans may outlive it "
                            "where they leave its process group")
    status, signal = int(got["status"]), int(got["signal"])
    cpu, wall, memory = float(got["cpu"]), float(got["wall"]), int(got["maxrss"])
    limit = None if got["limit"] == "none" else got["limit"]
    if limit is None:
        limit = "cpu" if cpu > limits.cpu else "wall" if wall > limits.wall else \
            "memory" if memory > limits.memory else None
    return Outcome(cpu=cpu, wall=wall, memory=memory, status=status if status >= 0 else None, signal=signal or None,
                   limit=limit, memory_exact=False,
                   isolated=mode != "none", message="; ".join(messages), output=got["output"],
                   printed=int(got["stdout"]))


def grade(checker, test, work, outcome):
    """The checker's verdict in `work`, where only the output is left: the
    input and the reference created fresh beside it."""
    for name in os.listdir(work):
        if name != OUT:
            path = os.path.join(work, name)
            remove_tree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
    fresh(os.path.join(work, IN), test.inp)
    fresh(os.path.join(work, OK), test.ref)
    outcome.checker = verdict_in(checker, work, test.name)
    outcome.checker_status = 0
