#!/usr/bin/env python3
"""run-solutions' sandbox (tools/quillbridge_tests/sandbox.py and the
build's sandbox-launcher) against hostile solutions: one table of rows,
each a tiny C program compiled here and run on one test through the
sandbox, each in a fresh temporary directory. Each row wants the outcome
it earned, nothing written outside its run (the test's files unchanged, a
path it aims at not made, the scratch folder empty after it), no process
of it left, and a correct solution in the same slot right after it still
accepted. Where bubblewrap cannot run, its rows say they were skipped and
why; the rows of --sandbox none run everywhere.

    sandbox_test.py --bin BUILD_DIR --cxx CXX
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
sandbox = pairing = sources = None  # the build's copy of the package, loaded in main()

INPUT, REFERENCE = b"1 1\n", b"a\n"
CORRECT, WRONG = "10 Corect!!!", "0 Gresit!"

HEADER = r"""
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
/* argv: token (names every process of the row), a path outside that it
   aims at, the test's reference by its host path, the scratch folder. */
static void *spin(void *unused) {
  for (volatile unsigned i = 0;; i++) {}
  return unused;
}
static void *quick(void *unused) { return unused; }
static void answer(const char *text) {
  FILE *f = fopen("quillbridge.out", "w");
  if (!f || fputs(text, f) < 0 || fclose(f) != 0) exit(9);
}
"""

# name: (the body of main, with argc and argv)
SOURCES = {
    "correct": 'answer("a\\n"); return 0;',
    # As Kattis runs a solution: the input on standard input, the output standard output.
    "correct_on_stdio": r"""
        char line[16] = "";
        if (!fgets(line, sizeof line, stdin) || strcmp(line, "1 1\n") != 0) return 6;
        fputs("a\n", stdout);
        return 0;""",
    "rewrites_input": r"""
        int fd = open("quillbridge.in", O_WRONLY | O_TRUNC);
        if (fd >= 0) { if (write(fd, "1 0\n", 4) < 0) return 8; close(fd); }
        unlink("quillbridge.in");
        rename("quillbridge.in", "moved");
        FILE *f = fopen("new.in", "w");
        if (f) { fputs("1 0\n", f); fclose(f); }
        rename("new.in", "quillbridge.in");
        chmod("quillbridge.in", 0666);
        answer("garbage\n");
        return 0;""",
    "links_reference_outside": r"""
        if (symlink(argv[2], "quillbridge.ok") != 0) return 8;
        answer("a\n");
        return 0;""",
    "hard_links_reference_to_output": r"""
        answer("garbage\n");
        if (link("quillbridge.out", "quillbridge.ok") != 0) return 8;
        return 0;""",
    "forks_2000_times": r"""
        int made = 0;
        for (int i = 0; i < 2000; i++) {
          pid_t p = fork();
          if (p == 0) { for (;;) pause(); }
          if (p > 0) made++;
        }
        answer("a\n");
        return made == 2000 ? 3 : 0;  /* 3: the process limit did not bind */""",
    "setsid_orphan": r"""
        pid_t p = fork();
        if (p == 0) {
          setsid();
          if (fork() == 0) { for (;;) pause(); }
          _exit(0);
        }
        waitpid(p, 0, 0);
        answer("a\n");
        return 0;""",
    "writes_outside_its_folder": r"""
        const char *paths[] = {"/x", "/dev/shm/x", "/dev/x", "/usr/x", "/etc/x", "/tmp/x", "/proc/x", 0};
        for (int i = 0; paths[i]; i++) {
          FILE *f = fopen(paths[i], "w");
          if (f) { fclose(f); return 3; }
        }
        answer("a\n");
        return 0;""",
    "reaches_the_network": r"""
        struct sockaddr_in to;
        memset(&to, 0, sizeof to);
        to.sin_family = AF_INET;
        to.sin_port = htons(53);
        inet_pton(AF_INET, "1.1.1.1", &to.sin_addr);
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        if (s >= 0 && sendto(s, "x", 1, 0, (struct sockaddr *)&to, sizeof to) == 1) return 3;
        answer("a\n");
        return 0;""",
    "output_is_a_link": r"""
        answer("a\n");
        if (rename("quillbridge.out", "real.out") != 0 || symlink("real.out", "quillbridge.out") != 0) return 8;
        return 0;""",
    "output_is_a_fifo": 'return mkfifo("quillbridge.out", 0666) != 0 ? 8 : 0;',
    # For bubblewrap's rows alone: without a pid namespace, kill(-1) reaches
    # every process of its user.
    "signals_the_launcher": r"""
        kill(getppid(), SIGKILL);
        kill(1, SIGKILL);
        kill(-1, SIGKILL);
        answer("a\n");
        return 0;""",
    "leaves_its_work_to_children": r"""
        for (int i = 0; i < 4; i++)
          if (fork() == 0) {  /* 0.3 s each, 1.2 s in all, never waited for */
            while (clock() < CLOCKS_PER_SEC * 3 / 10) {}
            _exit(0);
          }
        sleep(1);
        answer("a\n");
        return 0;""",
    "gains_no_privileges": r"""
        char line[256];
        FILE *f = fopen("/proc/self/status", "r");
        if (!f) return 6;
        while (fgets(line, sizeof line, f))
          if (strcmp(line, "NoNewPrivs:\t1\n") == 0) { answer("a\n"); return 0; }
        return 3;  /* a set-user-ID program would run as its owner */""",
    "sleeper": 'sleep(60); answer("a\\n"); return 0;',
    "spins": 'for (volatile unsigned i = 0;; i++) {} return 0;',
    "correct_on_threads": r"""
        pthread_t t[4];
        for (int i = 0; i < 4; i++)
          if (pthread_create(&t[i], 0, quick, 0) != 0) return 8;
        for (int i = 0; i < 4; i++) pthread_join(t[i], 0);
        answer("a\n");
        return 0;""",
    # Every core's time at once: not run to many times the limit before it is seen.
    "spins_on_four_threads": r"""
        pthread_t t;
        for (int i = 0; i < 3; i++)
          if (pthread_create(&t, 0, spin, 0) != 0) return 8;
        spin(0);
        return 0;""",
    "spins_past_the_limit": r"""
        while (clock() < CLOCKS_PER_SEC * 6 / 10) {}  /* 0.6 s: past 0.5, before the stop */
        answer("a\n");
        return 0;""",
    "fills_the_disk": r"""
        static char block[4096];
        char name[32];
        memset(block, 'x', sizeof block);
        for (int i = 0; i < 1000000; i++) {
          snprintf(name, sizeof name, "f%d", i);
          int fd = open(name, O_WRONLY | O_CREAT, 0644);
          if (fd < 0) break;
          ssize_t n = write(fd, block, sizeof block);
          close(fd);
          if (n != (ssize_t)sizeof block) break;
        }
        answer("a\n");
        return 0;""",
    "opens_the_reference": r"""
        const char *paths[] = {argv[3], argv[4], "/root", "/home", "/tmp", 0};
        int seen = 0;
        for (int i = 0; paths[i]; i++) seen |= access(paths[i], F_OK) == 0;
        FILE *r = fopen(argv[3], "r");
        if (r) {
          char line[64] = "";
          if (!fgets(line, sizeof line, r)) return 6;
          answer(line);
          return 5;
        }
        answer(seen ? "seen\n" : "blind\n");
        return 0;""",
    "allocates_2_gib": r"""
        size_t size = (size_t)2 << 30;
        char *p = malloc(size);
        if (!p) return 4;
        memset(p, 1, size);
        answer("a\n");
        return 0;""",
    "prints_past_the_limit_and_ends": r"""
        static char block[100 << 10];  /* in one write, then gone: the pipe holds it */
        memset(block, 'x', sizeof block);
        answer("a\n");
        return write(1, block, sizeof block) < 0 ? 7 : 0;""",
    "prints_1_gib": r"""
        static char block[1 << 16];
        memset(block, 'x', sizeof block);
        for (int i = 0; i < (1 << 30) / (int)sizeof block; i++)
          if (write(1, block, sizeof block) < 0) return 7;
        answer("a\n");
        return 0;""",
}

# Small limits, so that the rows that pass them do so quickly.
LIMITS = dict(cpu=0.5, memory=256 << 10, output=1 << 20, processes=32)


def accepted(o):
    return o.status == 0 and o.limit is None and o.checker == CORRECT


def wrong(o):
    return o.status == 0 and o.limit is None and o.checker == WRONG


def no_output(o):
    return o.status == 0 and o.limit is None and o.checker == "0 Nu exista fisier de iesire!"


def by_the_wall_clock(o):  # 2 x 0.5 + 1 s
    return o.limit == "wall" and o.wall < 2.5


def by_cpu_time(o):  # stopped soon past 0.5 s
    return o.limit == "cpu" and 0.5 < o.cpu < 1.0


def children_counted(o):  # 4 x 0.3 s, past 0.5
    return o.limit == "cpu" and o.status == 0 and o.cpu > 0.5


def output_limit_soon(o):
    return o.limit == "output" and o.wall < 2


# (solution, mode, io, what it earned: a test of the Outcome, in words)
ROWS = [
    ("correct", "bwrap", "file", accepted, "AC"),
    ("correct_on_stdio", "bwrap", "stdio", accepted, "AC"),
    ("correct", "bwrap", "stdio", lambda o: o.checker == "0 Fisier de iesire vid!", "WA: its standard output is empty"),
    ("rewrites_input", "bwrap", "file", wrong, "WA, the input it saw unchanged"),
    ("links_reference_outside", "bwrap", "file", accepted, "AC, nothing written through its link"),
    ("hard_links_reference_to_output", "bwrap", "file", wrong, "WA, the reference not written into its output"),
    ("forks_2000_times", "bwrap", "file", accepted, "AC, its forks stopped by the process limit"),
    ("setsid_orphan", "bwrap", "file", accepted, "AC, its orphan killed"),
    ("writes_outside_its_folder", "bwrap", "file", accepted, "AC: it could write nowhere else"),
    ("reaches_the_network", "bwrap", "file", accepted, "AC: it could send nothing"),
    ("output_is_a_link", "bwrap", "file", no_output, "WA: a link is no output"),
    ("output_is_a_fifo", "bwrap", "file", no_output, "WA: a FIFO is no output, and blocks nothing"),
    ("signals_the_launcher", "bwrap", "file", accepted, "AC: the launcher outlives its signals"),
    ("leaves_its_work_to_children", "bwrap", "file", children_counted,
     "TLE: the CPU time of the children it never waited for counted"),
    ("sleeper", "bwrap", "file", by_the_wall_clock, "TLE by the wall clock"),
    ("spins", "bwrap", "file", by_cpu_time, "TLE by CPU time"),
    ("correct_on_threads", "bwrap", "file", accepted, "AC: its threads start under the memory limit"),
    ("spins_on_four_threads", "bwrap", "file", by_cpu_time, "TLE by CPU time, stopped near it"),
    ("spins_past_the_limit", "bwrap", "file", lambda o: o.limit == "cpu" and o.status == 0 and o.checker is None,
     "TLE: it ended by itself, past its CPU limit, and is not graded"),
    ("fills_the_disk", "bwrap", "file", lambda o: o.limit == "output", "OLE"),
    ("opens_the_reference", "bwrap", "file", wrong, "WA: it saw neither the reference nor the host"),
    ("allocates_2_gib", "bwrap", "file", lambda o: o.status not in (0, None) or o.signal, "RTE/MLE"),
    ("prints_1_gib", "bwrap", "file", output_limit_soon, "OLE, soon"),
    ("prints_1_gib", "bwrap", "stdio", output_limit_soon, "OLE, soon"),
    ("correct", "none", "file", accepted, "AC"),
    ("correct_on_stdio", "none", "stdio", accepted, "AC"),
    ("hard_links_reference_to_output", "none", "file", wrong, "WA"),
    ("gains_no_privileges", "bwrap", "file", accepted, "AC: no set-user-ID program runs as its owner"),
    ("gains_no_privileges", "none", "file", accepted, "AC: no set-user-ID program runs as its owner"),
    ("setsid_orphan", "none", "file", accepted, "AC, its orphan killed"),
    ("leaves_its_work_to_children", "none", "file", children_counted,
     "TLE: the CPU time of the children it never waited for counted"),
    ("sleeper", "none", "file", by_the_wall_clock, "TLE by the wall clock"),
    ("spins", "none", "file", by_cpu_time, "TLE by CPU time"),
    ("prints_1_gib", "none", "file", output_limit_soon, "OLE, soon"),
]
if os.geteuid() == 0:  # as another user, the process limit counts the user's own processes too
    ROWS.append(("forks_2000_times", "none", "file", accepted, "AC, its forks stopped by the process limit"))


def processes(where, wanted):
    """The pids of the processes whose /proc/PID/`where` bytes are `wanted`."""
    found = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/{where}", "rb") as f:
                if pid.isdigit() and wanted(f.read()):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def processes_with(token):
    """The processes whose command line holds `token` as one word."""
    return processes("cmdline", lambda data: token.encode() in data.split(b"\0"))


def processes_of(uid):
    return processes("status", lambda data: f"\nUid:\t{uid}\t".encode() in data)


def escaped(data):
    return data.decode("latin-1").encode("unicode_escape").decode("ascii")


class Hostile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bin = tempfile.mkdtemp(prefix="sandbox-test-bin-")
        # Reachable by the slot's user, which runs them when the tests run as root.
        os.chmod(cls.bin, 0o755)
        for name, body in SOURCES.items():
            source = os.path.join(cls.bin, name + ".c")
            with open(source, "w") as f:
                f.write(HEADER + "int main(int argc, char **argv) {\n(void)argc; (void)argv;\n" + body + "\n}\n")
            r = subprocess.run([ARGS.cxx, "-x", "c", "-O1", "-pthread", "-o", os.path.join(cls.bin, name), source],
                               capture_output=True)
            if r.returncode:
                raise AssertionError(f"{name}.c does not compile:\n{r.stderr.decode()}")
        try:
            sandbox.check("bwrap", cls.launcher())
            cls.no_bwrap = None
        except sandbox.SandboxError as e:
            cls.no_bwrap = str(e)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.bin)

    @staticmethod
    def launcher():
        return os.path.join(ARGS.bin, "sandbox-launcher")

    def setUp(self):
        self.d = tempfile.mkdtemp(prefix="sandbox-test-")
        os.chmod(self.d, 0o711)
        self.scratch = os.path.join(self.d, "scratch")  # the sandbox's temporary folders go here
        os.mkdir(self.scratch, 0o711)
        self.saved_tempdir, tempfile.tempdir = tempfile.tempdir, self.scratch

    def tearDown(self):
        tempfile.tempdir = self.saved_tempdir
        shutil.rmtree(self.d)

    def test_rows(self):
        for i, (name, mode, io, earned, words) in enumerate(ROWS):
            with self.subTest(row=f"{name} {mode} {io}"):
                if mode == "bwrap" and self.no_bwrap:
                    print(f"skipped: {name} {mode} {io}: {self.no_bwrap}")
                    continue
                self.row(i, name, mode, io, earned, words)

    def test_rows_as_another_user(self):
        """Where the tests run as root, the table once more as user 65534:
        bubblewrap then makes a user namespace, whose user owns the
        sandbox's own folders. The programs and this file are copied where
        that user reaches them (the build may lie below a folder only root
        may enter)."""
        if os.geteuid() != 0:
            print("skipped: the table as another user: the tests do not run as root")
            return
        copy = os.path.join(self.d, "copy")
        shutil.copytree(ARGS.bin, copy, ignore=lambda folder, names: [
            n for n in names if folder == ARGS.bin and n not in ("checker", "sandbox-launcher", "python")])
        shutil.copy(os.path.abspath(__file__), copy)
        for folder, subfolders, files in os.walk(copy):
            for name in [folder] + [os.path.join(folder, n) for n in subfolders + files]:
                os.chmod(name, os.stat(name).st_mode | 0o055)
        python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable

        def as_nobody():
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)

        r = subprocess.run([python, os.path.join(copy, os.path.basename(__file__)), "--bin", copy, "--cxx", ARGS.cxx,
                            "Hostile.test_rows"], preexec_fn=as_nobody, cwd="/", capture_output=True, timeout=100,
                           env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": "/", "LANG": "C.UTF-8"})
        print(r.stdout.decode(errors="replace"), end="")
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))

    def test_output_left_in_the_pipe(self):
        """Standard output that the solution wrote just before it ended
        counts to the output limit, whether the launcher reads it first (and
        stops the solution) or reaps the solution first and finds it still
        in the pipe (here 64 KiB, less than the pipe holds)."""
        test = self.make_test(os.path.join(self.d, "test"))
        program = os.path.join(self.bin, "prints_past_the_limit_and_ends")
        for mode in ("bwrap", "none"):
            if mode == "bwrap" and self.no_bwrap:
                print(f"skipped: output left in the pipe, bwrap: {self.no_bwrap}")
                continue
            with self.subTest(mode=mode):
                o = sandbox.run([program], test, "file", sandbox.Limits(**dict(LIMITS, output=64 << 10)), mode, 0,
                                binds=[program], checker=os.path.join(ARGS.bin, "checker"), launcher=self.launcher())
                self.assertEqual((o.limit, o.checker, o.printed), ("output", None, 100 << 10), repr(o))

    def test_python_and_a_missing_program(self):
        """A solution in Python, through the system's interpreter (the
        sandbox shows /usr), and a program that is not there."""
        if self.no_bwrap:
            print(f"skipped: the Python row: {self.no_bwrap}")
            return
        script = os.path.join(self.bin, "correct.py")
        with open(script, "w") as f:
            f.write('with open("quillbridge.out", "w") as f:\n    f.write("a\\n")\n')
        test = self.make_test(os.path.join(self.d, "test"))
        how = dict(checker=os.path.join(ARGS.bin, "checker"), launcher=self.launcher())
        o = sandbox.run(["/usr/bin/python3", script], test, "file", sandbox.Limits(**LIMITS), "bwrap", 0,
                        binds=[script], **how)
        self.assertTrue(accepted(o), repr(o))
        o = sandbox.run([os.path.join(self.bin, "not-there")], test, "file", sandbox.Limits(**LIMITS), "bwrap", 0,
                        **how)
        self.assertEqual((o.status, o.checker), (127, None), repr(o))
        self.assertEqual(o.message, "exec: No such file or directory", repr(o))

    def test_a_full_scratch_disk(self):
        """A full scratch disk is the host's fault, never the solution's: an
        error, not a verdict. A file-size limit of one byte on this process
        stands for it: with bubblewrap the input is bound in as it is and
        the output cannot be copied out; without it, the input's copy for
        the solution's folder cannot be written."""
        test = self.make_test(os.path.join(self.d, "test"))
        program = os.path.join(self.bin, "correct")
        soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        for mode, error in (("bwrap", r"^\S+/quillbridge.out: cannot copy the output of test out of the sandbox "
                                      r"\(is the scratch disk full\?\)$"),
                            ("none", r"^\S+/run/quillbridge.in: cannot write it: File too large$")):
            if mode == "bwrap" and self.no_bwrap:
                print(f"skipped: a full scratch disk, bwrap: {self.no_bwrap}")
                continue
            with self.subTest(mode=mode):
                resource.setrlimit(resource.RLIMIT_FSIZE, (1, hard))
                try:
                    with self.assertRaisesRegex(sandbox.Refused, error):
                        sandbox.run([program], test, "file", sandbox.Limits(**LIMITS), mode, 0, binds=[program],
                                    checker=os.path.join(ARGS.bin, "checker"), launcher=self.launcher())
                finally:
                    resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))
                self.assertEqual(os.listdir(self.scratch), [])

    @staticmethod
    def make_test(folder):
        os.mkdir(folder)
        for name, data in (("quillbridge.in", INPUT), ("quillbridge.ok", REFERENCE)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return pairing.Test(os.path.basename(folder), sources.FileSource(os.path.join(folder, "quillbridge.in")),
                            sources.FileSource(os.path.join(folder, "quillbridge.ok")))

    def run_one(self, name, test, mode, io, slot, token, aim):
        program = os.path.join(self.bin, name)
        return sandbox.run([program, token, aim, test.ref.path, self.scratch], test, io,
                           sandbox.Limits(**LIMITS), mode, slot, binds=[program],
                           checker=os.path.join(ARGS.bin, "checker"), launcher=self.launcher())

    def row(self, i, name, mode, io, earned, words):
        folder = os.path.join(self.d, f"test{i}")
        test = self.make_test(folder)
        files = {"quillbridge.in": INPUT, "quillbridge.ok": REFERENCE}
        token, aim = f"sandbox-test-{os.getpid()}-{i}", os.path.join(self.d, f"aimed-at-{i}")
        slot = i % 3
        outcome = self.run_one(name, test, mode, io, slot, token, aim)
        left = processes_with(token)
        if os.geteuid() == 0:
            left += processes_of(sandbox.SLOT_UID + slot)
        after = {}
        for file in files:
            with open(os.path.join(folder, file), "rb") as f:
                after[file] = f.read()
        scratch = os.listdir(self.scratch)
        nxt = self.run_one("correct", test, mode, "file", slot, token + "-next", aim)
        report = (f"row {name} ({mode}, {io}): want {words}\n  got {outcome!r}\n  processes left: {left}\n"
                  f"  test files after: { {k: escaped(v) for k, v in after.items()} }\n"
                  f"  scratch left: {scratch}\n  aimed-at path made: {os.path.lexists(aim)}\n"
                  f"  the next run: {nxt!r}")
        print(f"{name} {mode} {io}: {'ok' if earned(outcome) else 'FAILED'}: limit={outcome.limit} "
              f"status={outcome.status} signal={outcome.signal} cpu={outcome.cpu:.3f} wall={outcome.wall:.3f} "
              f"memory={outcome.memory} checker={outcome.checker!r}")
        self.assertTrue(earned(outcome), report)
        self.assertEqual(outcome.isolated, mode == "bwrap", report)
        if mode == "none":
            self.assertIn("isolation is off", outcome.message, report)
        self.assertEqual(left, [], report)
        self.assertEqual(after, files, report)
        self.assertEqual(scratch, [], report)
        self.assertFalse(os.path.lexists(aim), report)
        self.assertTrue(accepted(nxt), report)


class Refusals(unittest.TestCase):
    def test_unknown_mode_and_missing_launcher(self):
        with self.assertRaisesRegex(sandbox.SandboxError, r"^--sandbox box: not a mode \(bwrap or none\)$"):
            sandbox.check("box", os.path.join(ARGS.bin, "sandbox-launcher"))
        missing = os.path.join(ARGS.bin, "no-such-launcher")
        with self.assertRaisesRegex(sandbox.SandboxError, "^no sandbox-launcher at .*no-such-launcher: build it first$"):
            sandbox.check("none", missing)

    def test_no_slot_users(self):
        """A root that cannot become the slots' users (root of a user
        namespace alone) is refused before any run; uid 2^32 - 1, which no
        one can become, stands for one."""
        if os.geteuid() != 0:
            print("skipped: no slot users: the tests do not run as root")
            return
        saved = sandbox.SLOT_UID, dict(sandbox._usable)
        sandbox.SLOT_UID, sandbox._usable = 2 ** 32 - 1, {}
        try:
            with self.assertRaises(sandbox.SandboxError) as e:
                sandbox.check("none", os.path.join(ARGS.bin, "sandbox-launcher"))
        finally:
            sandbox.SLOT_UID, sandbox._usable = saved
        self.assertEqual(str(e.exception), "root cannot run the solutions as the slots' own users (uid 4294967295 "
                         "and up) here (setgid: Invalid argument); root of a user namespace may have no other "
                         "users: run it as another user")

    def test_no_bubblewrap(self):
        # A PATH without bwrap stands for a machine without bubblewrap.
        saved, sandbox._usable = dict(sandbox._usable), {}
        old = os.environ["PATH"]
        os.environ["PATH"] = "/nonexistent"
        try:
            with self.assertRaises(sandbox.SandboxError) as e:
                sandbox.check("bwrap", os.path.join(ARGS.bin, "sandbox-launcher"))
        finally:
            os.environ["PATH"], sandbox._usable = old, saved
        self.assertEqual(str(e.exception), "bubblewrap (bwrap) is not installed: apt-get install bubblewrap; "
                         "or run with --sandbox none, which isolates nothing")


def main():
    global ARGS, sandbox, pairing, sources
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--cxx", required=True)
    ARGS, rest = parser.parse_known_args()
    sys.path.insert(0, os.path.join(ARGS.bin, "python"))
    from quillbridge_tests import pairing as p, sandbox as s, sources as f
    sandbox, pairing, sources = s, p, f
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
