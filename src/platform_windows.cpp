// The platform layer on Windows, over the Win32 API. Files are read in
// binary with ReadFile, so the checker's own text-mode translation runs on
// the bytes as they are; the C runtime's text mode, which would also stop
// at Ctrl-Z, never sees them.
#include "platform.h"

// The build compiles every implementation, and the single-file sources hold
// them all: each is compiled only on its own system.
#if defined(_WIN32)

// FILE_ID_INFO is declared for Windows 8 and later; on older systems the
// call that takes it fails and the file index of GetFileInformationByHandle
// is used.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// The C runtime opens its standard streams in text mode, which turns each
// LF written into CR LF. The verdicts are written with WriteFile and never
// meet it; this keeps anything an entry program prints with stdio (a tool's
// report, a grader adapter's lines) byte for byte the same as on POSIX.
// Static initialisation: it must hold before main writes anything.
struct BinaryStandardStreams {
    BinaryStandardStreams()
    {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};
const BinaryStandardStreams binary_standard_streams;

HANDLE as_handle(Handle file) { return reinterpret_cast<HANDLE>(file); }

// The codes that say the file is not there to be read, or is not one the
// checker may read: the test's own state, as ENOENT, ENOTDIR, EACCES and
// ELOOP are on POSIX. ERROR_CANT_RESOLVE_FILENAME is a loop of links;
// ERROR_PIPE_BUSY is a named pipe, which is not a disk file. Everything else
// is the checker's environment failing it: no handles or memory left, a
// sharing violation (another process holds the file exclusively, which says
// nothing about its contents), a name the system cannot take, a network
// path that is unreachable, a drive that is not ready.
bool about_the_file(DWORD e)
{
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_ACCESS_DENIED ||
           e == ERROR_CANT_RESOLVE_FILENAME || e == ERROR_PIPE_BUSY;
}

Opened refused(DWORD e, bool fault)
{
    Opened o;
    o.error = static_cast<Error>(e);
    o.fault = fault;
    return o;
}

Opened refused(DWORD e) { return refused(e, !about_the_file(e)); }

// Access denied by CreateFile may be the file's own (it may not be read, or
// it is a directory: a fact about the test) or a directory's on the way to
// it, where no file can be reached and nothing is known about this one.
// Asking for the name's attributes, which needs no right to read the file,
// tells them apart.
Opened refused_open(const char* path, DWORD e)
{
    if (e != ERROR_ACCESS_DENIED || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return refused(e);
    const DWORD why = GetLastError();
    return why == ERROR_ACCESS_DENIED ? refused(e, true) : refused(why);
}

// A system error dialog (a drive with no medium, a crash report) would wait
// for a click that never comes on a grader: fail instead.
void no_error_dialogs()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

// A disk file's identity: its volume serial number and file index. The
// 128-bit index of FILE_ID_INFO is unique on ReFS too, where the 64 bits of
// GetFileInformationByHandle are not; that is the fallback for systems and
// file systems without it. Every file of one volume gets the same kind.
bool identify(HANDLE h, FileId& id)
{
    FILE_ID_INFO info;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
        uint64_t half[2];
        static_assert(sizeof half == sizeof info.FileId.Identifier, "a 128-bit file ID");
        std::memcpy(half, info.FileId.Identifier, sizeof half);
        id = {info.VolumeSerialNumber, half[0], half[1]};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION by_handle;
    if (!GetFileInformationByHandle(h, &by_handle))
        return false;
    id = {by_handle.dwVolumeSerialNumber, (uint64_t(by_handle.nFileIndexHigh) << 32) | by_handle.nFileIndexLow, 0};
    return true;
}

enum class Kinds { disk_file, disk_file_or_pipe };

// Keeps `h` if it is a file of a kind that `kinds` takes.
Opened adopt_if(HANDLE h, Kinds kinds, Links links = Links::follow)
{
    SetLastError(NO_ERROR);
    const DWORD type = GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        const DWORD e = GetLastError();
        CloseHandle(h);
        return refused(e);
    }
    Opened o;
    if (type == FILE_TYPE_PIPE && kinds == Kinds::disk_file_or_pipe) {
        // The invalid file ID, which no disk file has: a pipe is never the
        // same file as one.
        o.file = reinterpret_cast<Handle>(h);
        o.id = {~uint64_t(0), ~uint64_t(0), ~uint64_t(0)};
        return o;
    }
    if (type != FILE_TYPE_DISK) {
        CloseHandle(h);
        return {};
    }
    // Some file systems lack the tag query; the older one has the same bits.
    DWORD attributes = 0;
    FILE_ATTRIBUTE_TAG_INFO tag;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
        attributes = tag.FileAttributes;
    } else if (GetFileInformationByHandle(h, &info)) {
        attributes = info.dwFileAttributes;
    } else {
        const DWORD e = GetLastError();
        CloseHandle(h);
        return refused(e);
    }
    // A directory or a device is never a test's file. A reparse point that
    // is still one after a followed open is a file kept by a file-system
    // filter (deduplicated, compressed, a cloud placeholder), not a link,
    // and reads as its contents; only where links are refused is any
    // reparse point, opened as itself, refused.
    DWORD refuse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if (links == Links::refuse)
        refuse |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (attributes & refuse) {
        CloseHandle(h);
        return {};
    }
    if (!identify(h, o.id)) {
        const DWORD e = GetLastError();
        CloseHandle(h);
        return refused(e);
    }
    o.file = reinterpret_cast<Handle>(h);
    return o;
}

bool write_all(DWORD which, const char* p, size_t n)
{
    const HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE || h == nullptr)
        return false;
    while (n > 0) {
        const DWORD chunk = n < (DWORD(1) << 30) ? static_cast<DWORD>(n) : (DWORD(1) << 30);
        DWORD wrote = 0;
        if (!WriteFile(h, p, chunk, &wrote, nullptr) || wrote == 0)
            return false;
        p += wrote;
        n -= wrote;
    }
    return true;
}

}  // namespace

Opened open_regular(const char* path, Links links)
{
    no_error_dialogs();
    // Full sharing: a file that another process still holds open (the
    // contestant's program, an antivirus scan) opens, and the checker
    // holding it stops nobody from writing, renaming or deleting it. With
    // FILE_FLAG_OPEN_REPARSE_POINT, a symbolic link or junction is opened as
    // itself and then refused for what it is. A directory cannot be opened
    // without FILE_FLAG_BACKUP_SEMANTICS: ERROR_ACCESS_DENIED. Opening never
    // waits: a named pipe without a free instance is ERROR_PIPE_BUSY.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    if (links == Links::refuse)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return refused_open(path, GetLastError());
    return adopt_if(h, Kinds::disk_file, links);
}

Opened adopt_regular(Handle file)
{
    if (file == kNoFile || file == 0)
        return refused(ERROR_INVALID_HANDLE);
    return adopt_if(as_handle(file), Kinds::disk_file);
}

Opened standard_input()
{
    no_error_dialogs();
    // Its own handle, so that closing the stream leaves standard input be,
    // as dup(0) does on POSIX. A disk file or a pipe is read as it comes; a
    // console or a device could block or never end.
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr)
        return refused(ERROR_INVALID_HANDLE);
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return refused(GetLastError());
    return adopt_if(own, Kinds::disk_file_or_pipe);
}

ptrdiff_t read(Handle file, char* buf, size_t n, Error& error)
{
    const DWORD want = n < (DWORD(1) << 30) ? static_cast<DWORD>(n) : (DWORD(1) << 30);
    DWORD got = 0;
    if (ReadFile(as_handle(file), buf, want, &got, nullptr))
        return static_cast<ptrdiff_t>(got);
    const DWORD e = GetLastError();
    // A pipe whose writer has closed it: its end, not an error.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF)
        return 0;
    error = static_cast<Error>(e);
    return -1;
}

void close(Handle file)
{
    if (file != kNoFile)
        CloseHandle(as_handle(file));
}

bool write_stdout(const char* p, size_t n) { return write_all(STD_OUTPUT_HANDLE, p, n); }

bool write_stderr(const char* p, size_t n) { return write_all(STD_ERROR_HANDLE, p, n); }

// Windows has no signal for a closed pipe or a size limit: WriteFile fails,
// and the caller sees it.
void keep_failed_writes_as_errors() {}

const char* describe(Error error, char* buf, size_t n)
{
    char text[256];
    DWORD len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                               MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
    if (len == 0)
        len = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof text, nullptr);
    // One line: the system's text may hold line ends, and ends with ".\r\n".
    for (DWORD i = 0; i < len; ++i)
        if (text[i] == '\r' || text[i] == '\n')
            text[i] = ' ';
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '.'))
        --len;
    text[len] = '\0';
    if (len > 0)
        std::snprintf(buf, n, "%s (error %lu)", text, static_cast<unsigned long>(error));
    else
        std::snprintf(buf, n, "error %lu", static_cast<unsigned long>(error));
    return buf;
}

}  // namespace platform

#endif  // defined(_WIN32)
