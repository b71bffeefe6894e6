#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace harness {

namespace fs = std::filesystem;

// Set at configure time: what runs the programs under test (wine, for the
// .exe files of a cross-build), and which system they are built for.
constexpr const char* kRunner = CHECKER_RUNNER;
const std::string kPipeFeed = CHECKER_PIPE_FEED;

bool target_is_windows() { return CHECKER_TARGET_WINDOWS != 0; }

// A Windows program runs through the runner; a script or Linux program
// (check-tests, a helper) as it is.
static bool windows_program(const std::string& exe)
{
    return *kRunner && exe.size() > 4 && exe.compare(exe.size() - 4, 4, ".exe") == 0;
}

static void check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what + ": " + std::strerror(errno));
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "quillbridge-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(f.flush()), "write " + path);
}

std::string read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void make(const std::string& dir, const std::string& name, const File& file)
{
    const std::string path = dir + "/" + name;
    switch (file.kind) {
    case File::absent:
        break;
    case File::text:
    case File::held:
        write_file(path, file.bytes);
        check(chmod(path.c_str(), file.mode) == 0, "chmod " + path);
        break;
    case File::directory:
        check(mkdir(path.c_str(), 0755) == 0, "mkdir " + path);
        break;
    case File::fifo:
        check(mkfifo(path.c_str(), 0644) == 0, "mkfifo " + path);
        break;
    case File::symlink:
        check(::symlink(file.bytes.c_str(), path.c_str()) == 0, "symlink " + path);
        break;
    case File::hardlink:
        check(::link((dir + "/" + file.bytes).c_str(), path.c_str()) == 0, "link " + path);
        break;
    case File::sparse: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        check(fd >= 0 && ftruncate(fd, file.size) == 0 && ::close(fd) == 0, "sparse " + path);
        check(chmod(path.c_str(), file.mode) == 0, "chmod " + path);
        break;
    }
    }
}

void lay_out(const std::string& dir, const Test& test)
{
    const std::pair<const char*, const File*> files[] = {
        {"quillbridge.in", &test.in}, {"quillbridge.out", &test.out}, {"quillbridge.ok", &test.ok}};
    for (bool links : {false, true})
        for (const auto& [name, file] : files)
            if ((file->kind == File::symlink || file->kind == File::hardlink) == links)
                make(dir, name, *file);
}

namespace {

// Makes `fd` the descriptor `target`, or ends the child.
void place(int fd, int target)
{
    if (fd < 0 || (fd != target && dup2(fd, target) < 0))
        _exit(127);
}

// Every descriptor above standard error, so that a descriptor limit in the
// child counts only what the program opens itself.
void close_the_rest()
{
    if (close_range(3, ~0u, 0) == 0)
        return;
    for (int fd = 3; fd < 65536; ++fd)
        ::close(fd);
}

void write_or_end(int fd, const char* p, size_t n)
{
    do {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 || (w == 0 && n > 0))
            _exit(1);
        p += w;
        n -= static_cast<size_t>(w);
    } while (n > 0);
}

// A process that writes the bytes of `in` into the pipe and ends; a reader
// that stops early ends it with SIGPIPE, which is fine.
pid_t feed(int write_end, int read_end, const Stdin& in)
{
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        ::close(read_end);
        // Long enough for the reader to find the pipe empty first.
        if (in.kind == Stdin::nonblocking)
            usleep(200 * 1000);
        const size_t chunk = in.kind == Stdin::messages ? in.chunk : in.bytes.size();
        for (size_t at = 0; at < in.bytes.size(); at += chunk) {
            if (in.empty_writes)
                write_or_end(write_end, "", 0);
            write_or_end(write_end, in.bytes.data() + at, std::min(chunk, in.bytes.size() - at));
        }
        if (in.empty_writes)
            write_or_end(write_end, "", 0);
        _exit(0);
    }
    return pid;
}

// In the child: as root, becomes user and group 65534, with no other group.
bool give_up_root()
{
    constexpr id_t kNobody = 65534;
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
}

int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        check(errno == EINTR, "waitpid");
    return status;
}

}  // namespace

namespace {

std::vector<std::pair<const char*, const File*>> files_of(const Test& test)
{
    return {{"quillbridge.in", &test.in}, {"quillbridge.out", &test.out}, {"quillbridge.ok", &test.ok}};
}

// The holder on POSIX: the file open for writing until `release` ends.
[[noreturn]] void hold(const char* name)
{
    const int fd = ::open(name, O_WRONLY);
    if (fd < 0 || ::write(1, "held\n", 5) != 5)
        _exit(1);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    _exit(0);
}

}  // namespace

HeldOpen::HeldOpen(const std::string& dir, const Test& test)
{
    for (const auto& [name, file] : files_of(test)) {
        if (file->kind != File::held)
            continue;
        int ready[2], release[2];
        check(pipe2(ready, O_CLOEXEC) == 0 && pipe2(release, O_CLOEXEC) == 0, "pipe");
        const pid_t pid = fork();
        check(pid >= 0, "fork");
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0 || dup2(release[0], 0) < 0 || dup2(ready[1], 1) < 0)
                _exit(127);
            // Its release ends only once no process but the test has the
            // write end: not this one, not the holders before it.
            ::close(release[1]);
            for (const Holder& h : holders_)
                ::close(h.release);
            // Never longer than a run may last.
            alarm(60);
            if (!target_is_windows())
                hold(name);
            const char* argv[] = {kRunner, CHECKER_HOLD_OPEN, name, nullptr};
            execv(kRunner, const_cast<char**>(argv));
            _exit(127);
        }
        ::close(ready[1]);
        ::close(release[0]);
        holders_.push_back({pid, release[1]});
        // The program runs only once the file is held.
        std::string said;
        char buf[16];
        ssize_t got;
        while (said.find('\n') == std::string::npos && (got = ::read(ready[0], buf, sizeof buf)) > 0)
            said.append(buf, static_cast<size_t>(got));
        ::close(ready[0]);
        if (said != "held\n")
            throw std::runtime_error(std::string("the holder of ") + name + " did not hold it: \"" + escape(said) + "\"");
    }
}

HeldOpen::~HeldOpen()
{
    for (const Holder& h : holders_) {
        ::close(h.release);
        int status;
        while (waitpid(h.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

const char* posix_only(const Test& test, const Options& run, const std::vector<std::pair<std::string, File>>& more)
{
    if (run.limit.resource >= 0)
        return "a resource limit (setrlimit) exists only on POSIX";
    if (run.input.kind == Stdin::nonblocking)
        return "a non-blocking pipe (O_NONBLOCK) exists only on POSIX";
    for (const auto& [name, file] : more)
        if (file.kind == File::fifo || file.kind == File::symlink)
            return "a FIFO or a Unix symbolic link among the files laid out";
    if (run.dir_mode >= 0)
        return "Unix file modes, and a run as another user, exist only on POSIX";
    for (const std::string& a : run.args)
        for (const char c : a)
            if ((c != '\0' && std::strchr("<>\"|?*", c) != nullptr) || (c > 0 && c < 0x20))
                return "a file name with a character that Windows does not allow in one (<>\"|?* or a control "
                       "byte)";
    for (const auto& entry : files_of(test)) {
        switch (entry.second->kind) {
        case File::fifo: return "a FIFO exists only on POSIX";
        case File::symlink:
            return "a Unix symbolic link: Wine follows it, so it would not show the rule for a Windows link "
                   "(a reparse point)";
        default: break;
        }
    }
    return nullptr;
}

Result run(const std::string& exe, const std::string& dir, const std::vector<std::string>& args,
           const char* stdout_path, unsigned seconds)
{
    Options options;
    options.args = args;
    options.stdout_path = stdout_path;
    options.seconds = seconds;
    return run(exe, dir, options);
}

// Wine itself fails now and then on a loaded machine: its loader asserts on
// the way out (status 127, "Inconsistency detected by ld.so"), or a run ends
// with status 1 and nothing written at all, which no program under test does
// while both of its streams are captured. Such a run says nothing about the
// program, which is deterministic: it is run again.
static bool runner_failed(const std::string& exe, const Options& options, const Result& r)
{
    if (!windows_program(exe) || options.stdout_path || options.stderr_path)
        return false;
    if (r.status == 127 && r.err.find("Inconsistency detected by ld.so") != std::string::npos)
        return true;
    return r.status == 1 && r.out.empty() && r.err.empty();
}

static Result run_once(const std::string& exe, const std::string& dir, const Options& options);

// The single-file tests' programs are those compiled from the single files
// into CHECKER_SINGLE_BIN_DIR. With CHECKER_SINGLE_BUILD set, a directory
// holding the same programs as one compiler, standard and optimisation
// level built them, a table runs on those instead: the rows that the tests
// run through every such build.
static std::string under_test(const std::string& exe)
{
    const char* build = std::getenv("CHECKER_SINGLE_BUILD");
    const std::string single = std::string(CHECKER_SINGLE_BIN_DIR) + "/";
    if (build == nullptr || *build == '\0' || exe.compare(0, single.size(), single) != 0)
        return exe;
    return std::string(build) + "/" + exe.substr(single.size());
}

Result run(const std::string& exe_given, const std::string& dir, const Options& options)
{
    const std::string exe = under_test(exe_given);
    Result r = run_once(exe, dir, options);
    for (int again = 0; again < 2 && runner_failed(exe, options, r); ++again) {
        std::fprintf(stderr, "harness: %s failed under %s (status %d, stderr \"%s\"); running it again\n",
                     exe.c_str(), kRunner, r.status, escape(r.err).c_str());
        r = run_once(exe, dir, options);
    }
    return r;
}

static Result run_once(const std::string& exe, const std::string& dir, const Options& options)
{
    TempDir capture;
    const char* stdout_path = options.stdout_path;
    const std::string out_path = stdout_path ? stdout_path : capture.path() + "/stdout";
    const std::string err_path = capture.path() + "/stderr";
    // A Windows program reads messages through pipe-feed.exe, which makes
    // the message-mode pipe and runs it.
    const bool pipe_feed = windows_program(exe) && options.input.kind == Stdin::messages;
    const std::string chunk = std::to_string(options.input.chunk);
    const std::string empty_writes = options.input.empty_writes ? "1" : "0";
    const std::string messages_path = capture.path() + "/messages";
    if (pipe_feed)
        write_file(messages_path, options.input.bytes);
    std::vector<char*> argv;
    if (windows_program(exe))
        argv.push_back(const_cast<char*>(kRunner));
    if (pipe_feed)
        for (const std::string* a : {&kPipeFeed, &chunk, &empty_writes, &messages_path})
            argv.push_back(const_cast<char*>(a->c_str()));
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : options.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // With the read end closed before the fork, no process can read the
    // pipe: the first write to it fails with EPIPE.
    const bool closed_pipe = stdout_path && std::strcmp(stdout_path, kClosedPipe) == 0;
    const bool closed_stdout = stdout_path && std::strcmp(stdout_path, kClosed) == 0;
    const bool closed_stderr = options.stderr_path && std::strcmp(options.stderr_path, kClosed) == 0;
    int pipe_ends[2] = {-1, -1};
    if (closed_pipe) {
        check(pipe(pipe_ends) == 0, "pipe");
        ::close(pipe_ends[0]);
    }
    int stdin_pipe[2] = {-1, -1};
    pid_t feeder = -1;
    const Stdin::Kind in_kind = options.input.kind;
    if (in_kind == Stdin::pipe || in_kind == Stdin::nonblocking || (in_kind == Stdin::messages && !pipe_feed)) {
        check(pipe(stdin_pipe) == 0, "pipe");
        if (in_kind == Stdin::nonblocking)
            check(fcntl(stdin_pipe[0], F_SETFL, O_NONBLOCK) == 0, "fcntl");
        feeder = feed(stdin_pipe[1], stdin_pipe[0], options.input);
        ::close(stdin_pipe[1]);
    }
    struct stat dir_before;
    if (options.dir_mode >= 0)
        check(stat(dir.c_str(), &dir_before) == 0, "stat " + dir);
    const pid_t pid = fork();
    check(pid >= 0, "fork");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        place(closed_pipe ? pipe_ends[1] : ::open(closed_stdout ? "/dev/null" : out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        place(::open(options.stderr_path && !closed_stderr ? options.stderr_path : err_path.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC, 0644),
              2);
        switch (in_kind) {
        case Stdin::null:
        case Stdin::closed: place(::open("/dev/null", O_RDONLY), 0); break;
        case Stdin::file: place(::open(options.input.bytes.c_str(), O_RDONLY), 0); break;
        case Stdin::pipe:
        case Stdin::nonblocking: place(stdin_pipe[0], 0); break;
        case Stdin::messages: place(pipe_feed ? ::open("/dev/null", O_RDONLY) : stdin_pipe[0], 0); break;
        }
        close_the_rest();
        if (in_kind == Stdin::closed)
            ::close(0);
        if (closed_stdout)
            ::close(1);
        if (closed_stderr)
            ::close(2);
        // The program is opened while the child may still reach it: the
        // user it becomes need not be able to search the build's parents.
        int program = -1;
        if (options.dir_mode >= 0) {
            program = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
            if (program < 0 || chmod(".", static_cast<mode_t>(options.dir_mode)) != 0 || !give_up_root())
                _exit(127);
        }
        if (options.limit.resource >= 0) {
            const rlimit lim{options.limit.value, options.limit.value};
            if (setrlimit(options.limit.resource, &lim) != 0)
                _exit(127);
        }
        // The alarm survives exec: a program that hangs dies of SIGALRM.
        alarm(options.seconds);
        if (windows_program(exe))
            execv(kRunner, argv.data());
        else if (program >= 0)
            fexecve(program, argv.data(), environ);
        else
            execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (closed_pipe)
        ::close(pipe_ends[1]);
    if (feeder > 0)
        ::close(stdin_pipe[0]);
    const int status = wait_for(pid);
    if (feeder > 0)
        wait_for(feeder);
    if (options.dir_mode >= 0)
        check(chmod(dir.c_str(), dir_before.st_mode & 07777) == 0, "chmod " + dir);
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!stdout_path)
        r.out = read_file(out_path);
    if (!options.stderr_path)
        r.err = read_file(err_path);
    return r;
}

std::vector<std::pair<std::string, std::string>> files_under(const std::string& dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink())
            files.emplace_back(fs::relative(e.path(), dir).string(), read_file(e.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

std::string escape(const std::string& bytes)
{
    std::string s;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r': s += "\\r"; break;
        case '\n': s += "\\n"; break;
        case '\t': s += "\\t"; break;
        case '\0': s += "\\0"; break;
        case '\\': s += "\\\\"; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                s += hex;
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    return s;
}

static std::string contents(const File& file)
{
    switch (file.kind) {
    case File::absent: return "(absent)";
    case File::text:
        if (file.bytes.size() > 400)
            return "\"" + escape(file.bytes.substr(0, 400)) + "\"... (" + std::to_string(file.bytes.size()) +
                   " bytes)";
        return "\"" + escape(file.bytes) + "\"";
    case File::directory: return "(directory)";
    case File::fifo: return "(FIFO)";
    case File::symlink: return "(symlink to " + file.bytes + ")";
    case File::hardlink: return "(hard link to " + file.bytes + ")";
    case File::sparse: return "(" + std::to_string(file.size) + " NUL bytes, sparse)";
    case File::held: return describe(File::of(file.bytes)) + " (held open for writing by another process)";
    }
    return "?";
}

std::string describe_dir(const Options& options)
{
    if (options.dir_mode < 0)
        return "";
    char line[64];
    std::snprintf(line, sizeof line, "  dir mode: %04o, run unprivileged\n", static_cast<unsigned>(options.dir_mode));
    return line;
}

std::string describe(const File& file)
{
    if ((file.kind != File::text && file.kind != File::sparse) || file.mode == 0644)
        return contents(file);
    char mode[16];
    std::snprintf(mode, sizeof mode, " (mode %04o)", static_cast<unsigned>(file.mode));
    return contents(file) + mode;
}

}  // namespace harness
