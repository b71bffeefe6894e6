// The operating system, as the checker needs it: open a file of the test
// for reading, read it, tell two open files apart, close it, write to
// standard output and standard error and to the small files a grader asks
// for, and take the program's arguments. One implementation for POSIX, one
// for Windows; nothing above this interface knows which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// An open file: a descriptor, or the value of a Windows handle.
using Handle = intptr_t;
constexpr Handle kNoFile = -1;

// The system's own code for a failure (errno, or GetLastError()); 0: none.
using Error = uint32_t;

// Codes of this layer's own, the same on every system, for what the
// system has no code for. Above any code a system uses.
// A standard input that was closed when the program started, is not open
// for reading, or is a directory: no stream a grader could have given.
constexpr Error kNotReadable = 0xffff0001;
// A file to write that is there and is not a regular file (a FIFO, a
// device, a directory, a symbolic link, which is not followed).
constexpr Error kNotRegular = 0xffff0002;

// Their texts (for describe); null for any other code.
inline const char* own_error_text(Error error)
{
    switch (error) {
    case kNotReadable:
        return "closed, not open for reading, or a directory";
    case kNotRegular:
        return "not a regular file";
    default:
        return nullptr;
    }
}

// Makes sure standard input, output and error are open, so that no file
// the program opens becomes one of them: the input file read as standard
// input, a feedback file written as standard error. One that is closed is
// given the null device, opened so that it fails as the closed one would
// (standard input for writing only, the others for reading only). Runs
// once, whatever the number of calls.
void keep_standard_descriptors();

// Runs keep_standard_descriptors() during static initialisation, in every
// translation unit that includes this header, before that unit's own
// objects: main.cpp's streams are opened by their constructors, before main.
namespace guard {
struct StandardDescriptors {
    StandardDescriptors() { keep_standard_descriptors(); }
};
static const StandardDescriptors standard_descriptors;
}  // namespace guard

// The program's arguments as UTF-8, for main to use instead of its own:
// on Windows, taken from the UTF-16 command line (main's are in the ANSI
// code page, which cannot hold every name); elsewhere as they are.
void utf8_arguments(int& argc, char**& argv);

enum class Links { follow, refuse };

// What makes two names one file: device and inode, or volume serial number
// and file index. An aggregate without member initialisers, so that C++11
// can set it from a braced list.
struct FileId {
    uint64_t volume;
    uint64_t index;
    uint64_t index_high;  // file indexes of 128 bits (ReFS)
};
inline bool operator==(const FileId& a, const FileId& b)
{
    return a.volume == b.volume && a.index == b.index && a.index_high == b.index_high;
}

struct Opened {
    Handle file = kNoFile;
    FileId id = {0, 0, 0};
    // Why the file was not opened. A file that is simply not there to be
    // read (missing, not a regular file, a refused link, no permission to
    // read the file itself) is a fact about the test; `fault` is set where
    // the checker itself could not work (no descriptor or memory left, an
    // I/O error, a directory on the path that cannot be searched), which
    // says nothing about the file.
    Error error = 0;
    bool fault = false;
    // The system refused permission on the file itself (not on a
    // directory on its path): who made the file decides whose fault that
    // is.
    bool denied = false;
};

// Opens a regular file for reading, bytes as they are, without blocking
// and without locking it against other processes. With Links::refuse, a
// name that is a symbolic link (or any other redirection) is not followed.
Opened open_regular(const char* path, Links links);

// Takes a file that is already open, under the same regular-file rule; it
// is closed if refused.
Opened adopt_regular(Handle file);

// Standard input, as a file to read once: a regular file or a pipe. One
// that was closed, cannot be read or is a directory is a fault
// (kNotReadable).
Opened standard_input();

// Reads up to `n` bytes: how many were read, 0 at the end of the file, or
// -1 on an error, with its code in `error`. A read waits for data: a pipe
// left non-blocking by whoever made it is waited on, and an empty write
// into a pipe is not its end.
ptrdiff_t read(Handle file, char* buf, size_t n, Error& error);

void close(Handle file);

// Creates the regular file `path`, or empties the one there, and writes
// all `n` bytes. It never blocks and never writes anything but a regular
// file: a FIFO, a device or a symbolic link at `path` (the last name; the
// directories on the way may be links) is refused with kNotRegular. False,
// with the code in `error`, if the bytes could not all be written.
bool write_regular_file(const char* path, const char* p, size_t n, Error& error);

// Write all `n` bytes, retrying short writes; false if they could not be.
bool write_stdout(const char* p, size_t n);
bool write_stderr(const char* p, size_t n);

// Makes a write to a closed pipe, or past a file-size limit, fail as a
// write instead of ending the process, so that it is reported as one.
void keep_failed_writes_as_errors();

// The system's message for an error, NUL-terminated in `buf`.
const char* describe(Error error, char* buf, size_t n);

}  // namespace platform
