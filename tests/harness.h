// Runs a built program in a fresh directory laid out with the files of one
// test, and reports what it printed and how it ended.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

// One file of a test directory.
struct File {
    // held: text that another process holds open for writing while the
    // program runs (HeldOpen).
    enum Kind { absent, text, directory, fifo, symlink, hardlink, sparse, held };
    Kind kind = absent;
    std::string bytes;   // text: the contents; symlink, hardlink: the target
    off_t size = 0;      // sparse: the length of a file of NUL bytes
    mode_t mode = 0644;  // text, sparse: set as it is, whatever the umask

    static File none() { return {}; }
    static File of(std::string b) { return {text, std::move(b), 0}; }
    static File dir() { return {directory, {}, 0}; }
    static File pipe() { return {fifo, {}, 0}; }
    static File link_to(std::string target) { return {symlink, std::move(target), 0}; }
    static File hard_link_to(std::string target) { return {hardlink, std::move(target), 0}; }
    static File holes(off_t n) { return {sparse, {}, n}; }
    File with_mode(mode_t m) const
    {
        File f = *this;
        f.mode = m;
        return f;
    }
    static File held_open(std::string b) { return {held, std::move(b), 0}; }
};

struct Test {
    File in, out, ok;
};

struct Result {
    std::string out, err;
    int status = -1;  // exit status, or 128 + signal number
};

// A directory under $TMPDIR, removed with everything in it at scope end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Lays out quillbridge.in, .out and .ok; symlinks and hard links are made
// after the regular files, so a link can point at any of them.
void lay_out(const std::string& dir, const Test& test);
void make(const std::string& dir, const std::string& name, const File& file);

// While it lives, each File::held of `test` in `dir` is open for writing in
// another process, as a contestant's program that has not closed its output
// holds it. On Windows that process is a Windows program (hold-open.exe,
// write and delete access, sharing only reading), since only the Windows
// side knows of share modes; otherwise a child of the test.
class HeldOpen {
public:
    HeldOpen(const std::string& dir, const Test& test);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    struct Holder {
        pid_t pid;
        int release;  // closing it ends the holder
    };
    std::vector<Holder> holders_;
};

// As a stdout_path: a pipe that nobody reads, its read end closed.
constexpr const char* kClosedPipe = "|closed-pipe";
// As a stdout_path or stderr_path: no descriptor at all, closed in the child.
constexpr const char* kClosed = "|closed";

// A resource limit set in the child just before exec, e.g. {RLIMIT_NOFILE, 4}.
struct Limit {
    int resource = -1;  // none
    rlim_t value = 0;
};

// What the program reads on standard input.
struct Stdin {
    // closed: no descriptor 0 at all. nonblocking: a pipe whose read end is
    // O_NONBLOCK, written only after a pause, so that the first reads find
    // it empty. messages: a pipe written `chunk` bytes at a time, with
    // `empty_writes`, a write of no bytes before each and after the last;
    // for a Windows program, a message-mode named pipe (pipe-feed.exe),
    // where each write is a message.
    enum Kind { null, file, pipe, closed, nonblocking, messages };
    Kind kind = null;
    std::string bytes;  // file: a path in the run's directory; pipes: what is written into it
    size_t chunk = 0;   // messages
    bool empty_writes = false;

    static Stdin none() { return {}; }
    static Stdin from_file(std::string path) { return {file, std::move(path)}; }
    static Stdin piped(std::string b) { return {pipe, std::move(b)}; }
    static Stdin closed_at_start() { return {closed, {}}; }
    static Stdin piped_nonblocking(std::string b) { return {nonblocking, std::move(b)}; }
    static Stdin in_messages(std::string b, size_t n, bool empty) { return {messages, std::move(b), n, empty}; }
};

struct Options {
    std::vector<std::string> args;
    // Where standard output goes (as /dev/full, kClosedPipe or kClosed); captured when null.
    const char* stdout_path = nullptr;
    // Where standard error goes (as /dev/full, or kClosed); captured when null.
    const char* stderr_path = nullptr;
    Stdin input;
    Limit limit;
    // For a run where permissions must bite: once the child is in the
    // directory, the directory gets this mode (so that it may lack search
    // permission and still be the working directory), and a child running
    // as root becomes user and group 65534 before exec; any other user
    // stays itself, whom the modes bind the same way. The directory's mode
    // is restored after the run. -1: none of this.
    int dir_mode = -1;
    unsigned seconds = 20;  // a run that lasts longer is killed by SIGALRM
};

// Why a run cannot be staged for a Windows program, or null if it can.
// FIFOs, Unix symbolic links (Wine follows them, so the rule for a Windows
// link, a reparse point, is not what they would show), resource limits,
// non-blocking pipes and file names with <>"|?* or a control byte exist
// only on the POSIX side. `more` are files laid out besides the test's.
const char* posix_only(const Test& test, const Options& run, const std::vector<std::pair<std::string, File>>& more = {});

// Whether the programs under test are Windows programs (run through the
// runner given at configure time, as CHECKER_RUNNER=wine).
bool target_is_windows();

// Runs `exe` in `dir` (an .exe through the configured runner). The child
// has no descriptor open but 0, 1 and 2.
Result run(const std::string& exe, const std::string& dir, const Options& options);

// Runs `exe` with `args` in `dir`, standard input /dev/null.
Result run(const std::string& exe, const std::string& dir, const std::vector<std::string>& args = {},
           const char* stdout_path = nullptr, unsigned seconds = 20);

// Bytes as a C string literal would show them: \r, \n, \t, \0, \xNN.
std::string escape(const std::string& bytes);
std::string describe(const File& file);
// "  dir mode: 0644, run unprivileged\n" for a run that sets one; empty otherwise.
std::string describe_dir(const Options& options);
std::string read_file(const std::string& path);
// Every regular file under `dir`, by its path relative to `dir`, with its bytes.
std::vector<std::pair<std::string, std::string>> files_under(const std::string& dir);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace harness
