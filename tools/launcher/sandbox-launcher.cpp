// sandbox-launcher: the first process of a run-solutions sandbox (Linux).
//
// It sets the run's limits, starts the solution in a process group of its
// own (as an unprivileged user of its slot when started as root), measures
// the solution's CPU time and peak memory itself, with wait4 on it and on
// every orphan of it that it reaps (work left to a child counts), stops
// it at the CPU and wall-clock limits and at the output limit, and when the
// solution has ended kills every process left: as the pid namespace's
// first process, all of them at once; without a namespace, the solution's
// group and the orphans it adopted as their subreaper. Then it copies
// the output out to a descriptor its parent gave it and writes one line of
// figures to another. Measured from the parent instead, a Python runner
// would add its own 8-12 MiB to the peak memory, and bubblewrap's figures
// lose the solution's CPU time.
//
//   sandbox-launcher [OPTIONS] -- PROGRAM [ARGS...]
//     --cpu S       CPU seconds; the solution is stopped a little past them
//     --wall S      wall-clock seconds from its start
//     --as KIB      address-space limit (0: none)
//     --fsize B     largest file and most standard output in bytes
//     --nproc N     process limit (RLIMIT_NPROC)
//     --uid U --gid G   the user it runs as (the launcher must be root)
//     --dir PATH    its working directory, the run's (given to the user)
//     --io file|stdio   (its standard error is dropped in both)
//                   file: stdin /dev/null, stdout counted and dropped,
//                   the output is PATH/quillbridge.out; stdio: stdin is
//                   --input, the output is its standard output
//     --input PATH  (stdio)
//     --out FD      where the output is copied when all are dead (a
//                   missing or not regular output copies nothing)
//     --report FD   one line: key=value fields, the note last
//     --pidns       it is the pid namespace's first process
//     --capped      --dir is the run's size-capped file system: when it is
//                   full, the output limit was passed
//
// Exit status: 0 when the report was written; 2 on a usage error or a
// failure of its own (the message on standard error).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
  double cpu = 1, wall = 3;
  long long as_kib = 0, fsize = 64LL << 20, nproc = 64;
  long long uid = -1, gid = -1;
  std::string dir = ".", io = "file", input;
  int out_fd = -1, report_fd = -1;
  bool pidns = false, capped = false;
  std::vector<char*> argv;
};

int sigchld_pipe[2] = {-1, -1};

void on_sigchld(int) {
  int saved = errno;
  char c = 0;
  ssize_t ignored = write(sigchld_pipe[1], &c, 1);
  (void)ignored;
  errno = saved;
}

void fail(const char* what) {
  std::fprintf(stderr, "sandbox-launcher: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

void usage(const char* what) {
  std::fprintf(stderr, "sandbox-launcher: %s (usage: sandbox-launcher [OPTIONS] -- PROGRAM [ARGS...])\n", what);
  std::exit(2);
}

double number(const char* text, const char* option) {
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text, &end);
  if (errno || end == text || *end || !(v >= 0)) usage(option);
  return v;
}

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--pidns" || a == "--capped") {
      (a == "--pidns" ? o.pidns : o.capped) = true;
      continue;
    }
    if (i + 1 >= argc) usage(argv[i]);
    const char* v = argv[++i];
    if (a == "--cpu") o.cpu = number(v, "--cpu");
    else if (a == "--wall") o.wall = number(v, "--wall");
    else if (a == "--as") o.as_kib = static_cast<long long>(number(v, "--as"));
    else if (a == "--fsize") o.fsize = static_cast<long long>(number(v, "--fsize"));
    else if (a == "--nproc") o.nproc = static_cast<long long>(number(v, "--nproc"));
    else if (a == "--uid") o.uid = static_cast<long long>(number(v, "--uid"));
    else if (a == "--gid") o.gid = static_cast<long long>(number(v, "--gid"));
    else if (a == "--dir") o.dir = v;
    else if (a == "--io") o.io = v;
    else if (a == "--input") o.input = v;
    else if (a == "--out") o.out_fd = static_cast<int>(number(v, "--out"));
    else if (a == "--report") o.report_fd = static_cast<int>(number(v, "--report"));
    else usage(argv[i - 1]);
  }
  if (i >= argc) usage("no program");
  if (o.io != "file" && o.io != "stdio") usage("--io is file or stdio");
  if (o.io == "stdio" && o.input.empty()) usage("--io stdio needs --input");
  if ((o.uid < 0) != (o.gid < 0)) usage("--uid and --gid go together");
  if (o.report_fd < 0) usage("no --report");
  for (; i < argc; ++i) o.argv.push_back(argv[i]);
  o.argv.push_back(nullptr);
  return o;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Where the watch stops the solution: a little past its CPU limit, so that
// a run just over it is measured, not cut at the limit.
double cpu_stop(const Options& o) { return o.cpu * 1.1 + 0.2; }

void limit(int resource, rlim_t value) {
  rlimit r;
  if (getrlimit(resource, &r) != 0) return;
  // Lowered only: a hard limit cannot be raised without privileges that
  // a container may not give, and what is lower already binds.
  if (r.rlim_max != RLIM_INFINITY && value > r.rlim_max) value = r.rlim_max;
  r.rlim_cur = value;
  if (resource != RLIMIT_STACK) r.rlim_max = value;
  setrlimit(resource, &r);
}

// Every descriptor the solution could inherit but 0-2 closes on exec: the
// output and report descriptors, the sandbox's own.
void cloexec_from_3() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void child(const Options& o, int in_fd, int out_fd, int err_pipe) {
  auto die = [err_pipe](const char* step) {  // ends the child
    int e = errno;
    char msg[256];
    int n = std::snprintf(msg, sizeof msg, "%s: %s", step, std::strerror(e));
    if (n > 0) {
      ssize_t ignored = write(err_pipe, msg, static_cast<size_t>(n) < sizeof msg ? static_cast<size_t>(n) : sizeof msg - 1);
      (void)ignored;
    }
    _exit(127);
  };
  setpgid(0, 0);
  signal(SIGCHLD, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  // Its standard error goes nowhere: the launcher's own is its parent's.
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(null, 2) < 0) die("redirect");
  if (chdir(o.dir.c_str()) != 0) die("chdir");
  // The backstop of the parent's watch: whole seconds, soft then hard.
  rlim_t cpu_rl = static_cast<rlim_t>(cpu_stop(o)) + 1;
  rlimit r = {cpu_rl, cpu_rl + 1};
  setrlimit(RLIMIT_CPU, &r);
  limit(RLIMIT_CORE, 0);
  limit(RLIMIT_FSIZE, static_cast<rlim_t>(o.fsize));
  limit(RLIMIT_NPROC, static_cast<rlim_t>(o.nproc));
  if (o.as_kib > 0) {
    limit(RLIMIT_AS, static_cast<rlim_t>(o.as_kib) * 1024);
    // Deep recursion is the memory limit's business, not the stack's:
    // unlimited, and not the memory limit itself, which the C library
    // would give each new thread's stack, so that no thread could start.
    limit(RLIMIT_STACK, RLIM_INFINITY);
  }
  if (o.uid >= 0) {
    if (setgroups(0, nullptr) != 0) die("setgroups");
    if (setgid(static_cast<gid_t>(o.gid)) != 0) die("setgid");
    if (setuid(static_cast<uid_t>(o.uid)) != 0) die("setuid");
  }
  // Set after the user changes, which clears it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // No set-user-ID program gives the slot's user root back (bubblewrap
  // sets this too; without it, nothing else would).
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) die("no_new_privs");
  execv(o.argv[0], o.argv.data());
  die("exec");
  _exit(127);  // die() does not return; said again for the compiler
}

double seconds(const rusage& r) {
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// What the solution's other processes used: those that this process
// reaped, orphans whose parent never waited for them. Each one's figures
// hold those of the processes it waited for, so none is counted twice,
// and work left to a child that is never waited for is counted too.
struct Others {
  double cpu = 0;
  long maxrss = 0;
  void add(const rusage& r) {
    cpu += seconds(r);
    if (r.ru_maxrss > maxrss) maxrss = r.ru_maxrss;
  }
};

// Processes whose parent is this one (orphans a subreaper adopted).
std::vector<pid_t> adopted() {
  std::vector<pid_t> found;
  DIR* d = opendir("/proc");
  if (!d) return found;
  pid_t self = getpid();
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (!*e->d_name || *end || pid <= 0) continue;
    std::string path = std::string("/proc/") + e->d_name + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // pid (comm) state ppid: comm may hold anything but ends at the last ')'.
    const char* close = std::strrchr(buf, ')');
    char state;
    long ppid;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self)
      found.push_back(static_cast<pid_t>(pid));
  }
  closedir(d);
  return found;
}

// Kills every process the solution left, and reaps them. Without a pid
// namespace this process is their subreaper: every orphan of the solution
// becomes its child, so that with no child left none of them is alive.
void kill_all(const Options& o, pid_t group, Others& others) {
  for (;;) {
    kill(-group, SIGKILL);
    if (o.pidns) kill(-1, SIGKILL);  // all but this one, in the namespace
    rusage r;
    pid_t p = wait4(-1, nullptr, WNOHANG, &r);
    if (p > 0) {
      others.add(r);
      continue;
    }
    if (p < 0 && errno == ECHILD) return;
    if (p < 0 && errno != EINTR) return;
    // Alive, and out of the solution's group: found by their parent, this.
    if (!o.pidns)
      for (pid_t child : adopted()) kill(child, SIGKILL);
    p = wait4(-1, nullptr, 0, &r);
    if (p > 0) others.add(r);
    if (p < 0 && errno == ECHILD) return;
  }
}

// The output into the parent's descriptor: a regular file only, never
// through a link, never a FIFO that would block.
const char* copy_out(int from, int to) {
  struct stat st;
  if (from < 0) return "none";
  if (fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) return "none";
  off_t off = 0;
  while (off < st.st_size) {
    ssize_t n = sendfile(to, from, &off, static_cast<size_t>(st.st_size - off));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "error";
  }
  return "regular";
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  cloexec_from_3();
  // Its descriptors (the output's, the report's) out of the solution's
  // reach through /proc, where both run as one user.
  prctl(PR_SET_DUMPABLE, 0);
  if (!o.pidns) prctl(PR_SET_CHILD_SUBREAPER, 1);
  if (pipe2(sigchld_pipe, O_CLOEXEC | O_NONBLOCK) != 0) fail("pipe");
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_sigchld;
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A full disk on the parent's side is an error to report, not a death.
  signal(SIGXFSZ, SIG_IGN);

  if (o.uid >= 0 && chown(o.dir.c_str(), static_cast<uid_t>(o.uid), static_cast<gid_t>(o.gid)) != 0)
    fail(o.dir.c_str());

  int in_fd = open(o.io == "stdio" ? o.input.c_str() : "/dev/null", O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) fail(o.io == "stdio" ? o.input.c_str() : "/dev/null");
  int stdout_pipe[2] = {-1, -1};
  int out_file = -1;  // stdio: the solution's standard output, nameless in its directory
  int child_out;
  if (o.io == "stdio") {
    out_file = open(o.dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (out_file < 0) {  // a file system without nameless files: a name, gone at once
      std::string path = o.dir + "/.stdout";
      out_file = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (out_file < 0 || unlink(path.c_str()) != 0) fail("standard output's file");
    }
    if (o.uid >= 0 && fchown(out_file, static_cast<uid_t>(o.uid), static_cast<gid_t>(o.gid)) != 0)
      fail("standard output's file");
    child_out = out_file;
  } else {
    if (pipe2(stdout_pipe, O_CLOEXEC) != 0) fail("pipe");
    fcntl(stdout_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(stdout_pipe[0], F_SETPIPE_SZ, 1 << 20);
    child_out = stdout_pipe[1];
  }
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) fail("pipe");

  double start = now();
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) child(o, in_fd, child_out, err_pipe[1]);
  setpgid(pid, pid);  // either side may get there first
  close(err_pipe[1]);
  close(in_fd);
  if (stdout_pipe[1] >= 0) close(stdout_pipe[1]);

  long online = sysconf(_SC_NPROCESSORS_ONLN);
  long cores = online > 0 ? online : 1;
  clockid_t cpu_clock;
  bool watch_cpu = clock_getcpuclockid(pid, &cpu_clock) == 0;
  double stop_at = cpu_stop(o), deadline = start + o.wall;
  long long printed = 0;
  std::string stopped;
  int status = 0;
  rusage ru;
  std::memset(&ru, 0, sizeof ru);
  Others others;
  bool done = false;
  static char sink[1 << 16];
  while (!done) {
    for (;;) {  // reap what ended: the solution, or an orphan of it
      int st;
      rusage r;
      pid_t p = wait4(-1, &st, WNOHANG, &r);
      if (p <= 0) break;
      if (p == pid) {
        status = st, ru = r, done = true;
      } else {
        others.add(r);
      }
    }
    if (done) break;
    double t = now(), wait_for = deadline - t;
    if (wait_for <= 0) {
      if (stopped.empty()) stopped = "wall";
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      wait_for = 1;
    } else if (watch_cpu && stopped.empty()) {
      timespec c;
      if (clock_gettime(cpu_clock, &c) == 0) {
        double used = static_cast<double>(c.tv_sec) + static_cast<double>(c.tv_nsec) * 1e-9 + others.cpu;
        if (used > stop_at) {
          stopped = "cpu";
          kill(-pid, SIGKILL);
          kill(pid, SIGKILL);
        } else if (stop_at - used < wait_for) {
          // It uses no more CPU time than wall time on each core: look
          // again when it could first have passed the limit, its threads
          // on every core (a threaded spinner is stopped near the stop,
          // not at the whole-second backstop of RLIMIT_CPU).
          double soonest = (stop_at - used) / static_cast<double>(cores);
          wait_for = soonest > 0.005 ? soonest : 0.005;
        }
      }
    }
    pollfd fds[2] = {{sigchld_pipe[0], POLLIN, 0}, {stdout_pipe[0], POLLIN, 0}};
    int ms = static_cast<int>(wait_for * 1000) + 1;
    int n = poll(fds, stdout_pipe[0] >= 0 ? 2 : 1, ms);
    if (n < 0 && errno != EINTR) fail("poll");
    if (n > 0 && fds[0].revents) {
      char buf[64];
      while (read(sigchld_pipe[0], buf, sizeof buf) > 0) {
      }
    }
    if (n > 0 && stdout_pipe[0] >= 0 && fds[1].revents) {
      for (;;) {
        ssize_t got = read(stdout_pipe[0], sink, sizeof sink);
        if (got > 0) {
          printed += got;
          if (printed > o.fsize && stopped.empty()) {
            stopped = "output";
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            break;
          }
          continue;
        }
        if (got == 0) {  // every writer has closed it
          close(stdout_pipe[0]);
          stdout_pipe[0] = -1;
        }
        break;
      }
    }
  }
  double wall = now() - start;
  kill_all(o, pid, others);
  // What it wrote before it ended, still in the pipe, counts too.
  while (stdout_pipe[0] >= 0) {
    ssize_t got = read(stdout_pipe[0], sink, sizeof sink);
    if (got <= 0) break;
    printed += got;
  }
  if (stopped.empty() && printed > o.fsize) stopped = "output";

  char err[256] = "";
  ssize_t got_err = read(err_pipe[0], err, sizeof err - 1);
  err[got_err > 0 ? got_err : 0] = 0;
  close(err_pipe[0]);

  // The written files passed the output limit: a file cut at the size
  // limit (SIGXFSZ), or the run's file system full.
  if (stopped.empty() && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) stopped = "output";
  if (stopped.empty() && WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU)) stopped = "cpu";
  struct statvfs vfs;
  if (stopped.empty() && o.capped && statvfs(o.dir.c_str(), &vfs) == 0 &&
      vfs.f_bfree * vfs.f_frsize < (64U << 10))
    stopped = "output";

  const char* output = "none";
  if (o.out_fd >= 0) {
    if (out_file < 0) {
      std::string path = o.dir + "/quillbridge.out";
      out_file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    output = copy_out(out_file, o.out_fd);
    if (close(o.out_fd) != 0) output = "error";
  }
  double cpu = seconds(ru) + others.cpu;
  long maxrss = ru.ru_maxrss > others.maxrss ? ru.ru_maxrss : others.maxrss;
  char line[512];
  int n = std::snprintf(line, sizeof line,
                        "cpu=%.6f wall=%.6f maxrss=%ld status=%d signal=%d limit=%s output=%s stdout=%lld note=%s\n",
                        cpu, wall, maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                        WIFSIGNALED(status) ? WTERMSIG(status) : 0, stopped.empty() ? "none" : stopped.c_str(),
                        output, printed, err[0] ? err : "-");
  if (n <= 0 || write(o.report_fd, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1) < 0)
    fail("report");
  return 0;
}
