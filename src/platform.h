// The operating system, as the checker needs it: open a file of the test
// for reading, read it, tell two open files apart, close it, and write to
// standard output and standard error. One implementation for POSIX, one for
// Windows; nothing above this interface knows which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// An open file: a descriptor, or the value of a Windows handle.
using Handle = intptr_t;
inline constexpr Handle kNoFile = -1;

// The system's own code for a failure (errno, or GetLastError()); 0: none.
using Error = uint32_t;

enum class Links { follow, refuse };

// What makes two names one file: device and inode, or volume serial number
// and file index.
struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;
    uint64_t index_high = 0;  // file indexes of 128 bits (ReFS)
};
inline bool operator==(const FileId& a, const FileId& b)
{
    return a.volume == b.volume && a.index == b.index && a.index_high == b.index_high;
}

struct Opened {
    Handle file = kNoFile;
    FileId id;
    // Why the file was not opened. A file that is simply not there to be
    // read (missing, not a regular file, a refused link, no permission to
    // read the file itself) is a fact about the test; `fault` is set where
    // the checker itself could not work (no descriptor or memory left, an
    // I/O error, a directory on the path that cannot be searched), which
    // says nothing about the file.
    Error error = 0;
    bool fault = false;
};

// Opens a regular file for reading, bytes as they are, without blocking
// and without locking it against other processes. With Links::refuse, a
// name that is a symbolic link (or any other redirection) is not followed.
Opened open_regular(const char* path, Links links);

// Takes a file that is already open, under the same regular-file rule; it
// is closed if refused.
Opened adopt_regular(Handle file);

// Standard input, as a file to read once: a regular file or a pipe.
Opened standard_input();

// Reads up to `n` bytes: how many were read, 0 at the end of the file, or
// -1 on an error, with its code in `error`.
ptrdiff_t read(Handle file, char* buf, size_t n, Error& error);

void close(Handle file);

// Write all `n` bytes, retrying short writes; false if they could not be.
bool write_stdout(const char* p, size_t n);
bool write_stderr(const char* p, size_t n);

// Makes a write to a closed pipe, or past a file-size limit, fail as a
// write instead of ending the process, so that it is reported as one.
void keep_failed_writes_as_errors();

// The system's message for an error, NUL-terminated in `buf`.
const char* describe(Error error, char* buf, size_t n);

}  // namespace platform
