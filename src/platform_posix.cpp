// The platform layer on POSIX systems.
#include "platform.h"

// The build compiles every implementation, and the single-file sources hold
// them all: each is compiled only on its own system.
#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool denied(int e) { return e == EACCES || e == EPERM; }

// These say the file is not there to be read, or is not one the checker
// may read: the test's own state. Anything else (EMFILE, ENFILE, ENOMEM,
// EIO, ...) is the checker's environment failing it. ENXIO is what opening
// a socket gives: a file that is not a regular file.
bool about_the_file(int e)
{
    return e == ENOENT || e == ENOTDIR || e == ELOOP || denied(e) || e == ENXIO;
}

Opened refused(int e, bool fault)
{
    Opened o;
    o.error = static_cast<Error>(e);
    o.fault = fault;
    return o;
}

Opened refused(int e) { return refused(e, !about_the_file(e)); }

Opened refused_permission(int e)
{
    Opened o = refused(e, false);
    o.denied = true;
    return o;
}

// A permission refused by open may be the file's own (it is not readable:
// a fact about the test) or a directory's on the way to it, such as a
// working directory that cannot be searched: then no file there can be
// reached, and nothing is known about this one. Looking the name up
// without reading the file tells them apart.
Opened refused_open(const char* path, Links links, int e)
{
    if (!denied(e))
        return refused(e);
    struct stat st;
    const int looked_up = links == Links::refuse ? ::lstat(path, &st) : ::stat(path, &st);
    if (looked_up == 0)
        return refused_permission(e);
    const int why = errno;
    return denied(why) ? refused(e, true) : refused(why);
}

// Keeps `fd` if fstat says it is of a kind that `accept` takes.
template <typename Accept>
Opened adopt_if(int fd, Accept accept)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refused(e);
    }
    if (!accept(st.st_mode)) {
        ::close(fd);
        return {};
    }
    Opened o;
    o.file = fd;
    o.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0};
    return o;
}

bool is_regular(mode_t mode) { return S_ISREG(mode); }

bool write_all(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

int open_retrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool standard_descriptors_kept = false;

// Waits until `fd` can be read (data, its end, or an error to report).
bool wait_readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, -1);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

void keep_standard_descriptors()
{
    if (standard_descriptors_kept)
        return;
    standard_descriptors_kept = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as the lower ones are open.
        // Should even that fail, there is nothing safer to do than go on.
        const int null = open_retrying("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            ::close(null);
        }
    }
}

void utf8_arguments(int&, char**&) {}

Opened open_regular(const char* path, Links links)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. Anything that is not a regular file is refused after fstat.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int fd = open_retrying(path, flags);
    if (fd < 0)
        return refused_open(path, links, errno);
    return adopt_if(fd, is_regular);
}

Opened adopt_regular(Handle file)
{
    if (file < 0)
        return refused(EBADF);
    return adopt_if(static_cast<int>(file), is_regular);
}

Opened standard_input()
{
    // One that no read can take bytes from (closed at the start, so now
    // the null device for writing only, or a directory) is no stream the
    // grader could have given.
    struct stat st;
    const int access = fcntl(STDIN_FILENO, F_GETFL);
    if ((access >= 0 && (access & O_ACCMODE) == O_WRONLY) || (fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode))) {
        Opened o;
        o.error = kNotReadable;
        o.fault = true;
        return o;
    }
    // Whatever the grader connected, a file or a pipe, read as it comes; a
    // terminal or a device could block or never end.
    const int fd = dup(STDIN_FILENO);
    if (fd < 0)
        return refused(errno);
    return adopt_if(fd, [](mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); });
}

ptrdiff_t read(Handle file, char* buf, size_t n, Error& error)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(file), buf, n);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        // A pipe that its maker left non-blocking: wait for it as a
        // blocking one would.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_readable(static_cast<int>(file)))
            continue;
        error = static_cast<Error>(errno);
        return -1;
    }
}

void close(Handle file)
{
    if (file >= 0)
        ::close(static_cast<int>(file));
}

bool write_regular_file(const char* path, const char* p, size_t n, Error& error)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a reader; without
    // one it fails with ENXIO. O_NOFOLLOW: a link there is refused (ELOOP).
    // Nothing is truncated before fstat has shown a regular file.
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        struct stat st;
        const bool there = e == ENXIO || e == EISDIR || (e == ELOOP && ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode));
        error = there ? kNotRegular : static_cast<Error>(e);
        return false;
    }
    struct stat st;
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        error = stated ? kNotRegular : static_cast<Error>(errno);
        ::close(fd);
        return false;
    }
    errno = 0;
    bool ok = ftruncate(fd, 0) == 0 && write_all(fd, p, n);
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok)
        error = static_cast<Error>(e ? e : EIO);
    return ok;
}

bool write_stdout(const char* p, size_t n) { return write_all(STDOUT_FILENO, p, n); }

bool write_stderr(const char* p, size_t n) { return write_all(STDERR_FILENO, p, n); }

void keep_failed_writes_as_errors()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

const char* describe(Error error, char* buf, size_t n)
{
    if (const char* own = own_error_text(error))
        std::snprintf(buf, n, "%s", own);
    else
        std::snprintf(buf, n, "%s", std::strerror(static_cast<int>(error)));
    return buf;
}

}  // namespace platform

#endif  // !defined(_WIN32)
