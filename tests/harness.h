// Runs a built program in a fresh directory laid out with the files of one
// test, and reports what it printed and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

// One file of a test directory.
struct File {
    enum Kind { absent, text, directory, fifo, symlink, hardlink, sparse };
    Kind kind = absent;
    std::string bytes;  // text: the contents; symlink, hardlink: the target
    off_t size = 0;     // sparse: the length of a file of NUL bytes

    static File none() { return {}; }
    static File of(std::string b) { return {text, std::move(b), 0}; }
    static File dir() { return {directory, {}, 0}; }
    static File pipe() { return {fifo, {}, 0}; }
    static File link_to(std::string target) { return {symlink, std::move(target), 0}; }
    static File hard_link_to(std::string target) { return {hardlink, std::move(target), 0}; }
    static File holes(off_t n) { return {sparse, {}, n}; }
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

// As a stdout_path: a pipe that nobody reads, its read end closed.
constexpr const char* kClosedPipe = "|closed-pipe";

// Runs `exe` with `args` in `dir`; standard output goes to `stdout_path`
// when given (as /dev/full, or kClosedPipe), to a capture otherwise. A run that lasts past
// `seconds` is killed by SIGALRM.
Result run(const std::string& exe, const std::string& dir, const std::vector<std::string>& args = {},
           const char* stdout_path = nullptr, unsigned seconds = 20);

// Bytes as a C string literal would show them: \r, \n, \t, \0, \xNN.
std::string escape(const std::string& bytes);
std::string describe(const File& file);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace harness
