// The platform layer on Windows, over the Win32 API. Files are read in
// binary with ReadFile, so the checker's own text-mode translation runs on
// the bytes as they are; the C runtime's text mode, which would also stop
// at Ctrl-Z, never sees them.
#include "platform.h"

#include "command_line.h"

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
#include <cwchar>
#include <string>
#include <vector>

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

// Names are UTF-8 above this layer and UTF-16 in the system's calls, so
// that every name Windows can hold works (the ANSI code page cannot hold
// most of them).
std::wstring wide(const char* utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

std::string narrow(const std::wstring& w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

bool same_name(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// A name that Windows opens as a device, whatever the directory: a DOS
// device (CON, NUL, AUX, COM1, ..., with any extension or directory), whose
// full path is \\.\NAME, and the console's own names, which Windows 8 and
// later take as the console in CreateFile. No test's file is one: such a
// name is not a regular file, and is never opened (a console without a
// console attached fails as an invalid handle, which is no fault of the
// checker's environment).
bool device_name(const std::wstring& path)
{
    if (same_name(path, L"CON") || same_name(path, L"CONIN$") || same_name(path, L"CONOUT$"))
        return true;
    wchar_t full[64];
    const DWORD n = GetFullPathNameW(path.c_str(), sizeof full / sizeof full[0], full, nullptr);
    if (n == 0 || n >= sizeof full / sizeof full[0])
        return false;
    return std::wcsncmp(full, L"\\\\.\\", 4) == 0 && std::wcschr(full + 4, L'\\') == nullptr;
}

// Access denied by CreateFile may be the file's own (it may not be read, or
// it is a directory: a fact about the test) or a directory's on the way to
// it, where no file can be reached and nothing is known about this one.
// Asking for the name's attributes, which needs no right to read the file,
// tells them apart.
Opened refused_open(const std::wstring& path, DWORD e)
{
    if (e != ERROR_ACCESS_DENIED)
        return refused(e);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        Opened o = refused(e);
        o.denied = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        return o;
    }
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

// The attributes of an open disk file. Some file systems lack the tag
// query; the older one has the same bits.
bool attributes_of(HANDLE h, DWORD& attributes)
{
    FILE_ATTRIBUTE_TAG_INFO tag;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
        attributes = tag.FileAttributes;
        return true;
    }
    if (GetFileInformationByHandle(h, &info)) {
        attributes = info.dwFileAttributes;
        return true;
    }
    return false;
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
    DWORD attributes = 0;
    if (!attributes_of(h, attributes)) {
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

// After a read of no bytes, which is the end of a disk file: whether `h` is
// a pipe that its writer still holds, so that it was a write of no bytes
// (an empty message) and more may come. A pipe whose writer has gone is
// broken; one that cannot tell (Wine's view of a Unix pipe, whose end reads
// as no bytes) is taken at its word.
bool still_open_pipe(HANDLE h)
{
    DWORD available = 0;
    return GetFileType(h) == FILE_TYPE_PIPE && PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr);
}

std::vector<std::string> utf8_words;
std::vector<char*> utf8_argv;

}  // namespace

// Windows never hands a handle that the program opens out as one of its
// standard handles, and no file here is opened through the C runtime's
// descriptors: nothing can take a closed one's place. A missing standard
// input is told apart where it is read (standard_input); a missing output
// or error fails its writes.
void keep_standard_descriptors() {}

void utf8_arguments(int& argc, char**& argv)
{
    utf8_words.clear();
    for (const std::wstring& word : split_command_line(GetCommandLineW()))
        utf8_words.push_back(narrow(word));
    utf8_argv.clear();
    for (std::string& word : utf8_words)
        utf8_argv.push_back(&word[0]);
    utf8_argv.push_back(nullptr);
    argc = static_cast<int>(utf8_words.size());
    argv = utf8_argv.data();
}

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
    const std::wstring name = wide(path);
    if (device_name(name))
        return {};
    DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    if (links == Links::refuse)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return refused_open(name, GetLastError());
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
    // One that no read can take bytes from (none at all, one that cannot be
    // duplicated or typed, or a directory, which is what a descriptor that
    // was closed becomes under some launchers) is no stream the grader
    // could have given.
    Opened not_readable;
    not_readable.error = kNotReadable;
    not_readable.fault = true;
    // Its own handle, so that closing the stream leaves standard input be,
    // as dup(0) does on POSIX. A disk file or a pipe is read as it comes; a
    // console or a device could block or never end.
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr)
        return not_readable;
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return not_readable;
    SetLastError(NO_ERROR);
    const DWORD type = GetFileType(own);
    DWORD attributes = 0;
    if ((type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) ||
        (type == FILE_TYPE_DISK && attributes_of(own, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(own);
        return not_readable;
    }
    return adopt_if(own, Kinds::disk_file_or_pipe);
}

ptrdiff_t read(Handle file, char* buf, size_t n, Error& error)
{
    const DWORD want = n < (DWORD(1) << 30) ? static_cast<DWORD>(n) : (DWORD(1) << 30);
    for (;;) {
        DWORD got = 0;
        if (ReadFile(as_handle(file), buf, want, &got, nullptr)) {
            if (got > 0 || want == 0 || !still_open_pipe(as_handle(file)))
                return static_cast<ptrdiff_t>(got);
            continue;
        }
        const DWORD e = GetLastError();
        // A message longer than the buffer, on a pipe read by messages:
        // the bytes read are its start, and the next read goes on with it.
        if (e == ERROR_MORE_DATA)
            return static_cast<ptrdiff_t>(got);
        // A pipe whose writer has closed it: its end, not an error.
        if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF)
            return 0;
        error = static_cast<Error>(e);
        return -1;
    }
}

void close(Handle file)
{
    if (file != kNoFile)
        CloseHandle(as_handle(file));
}

bool write_regular_file(const char* path, const char* p, size_t n, Error& error)
{
    no_error_dialogs();
    const std::wstring name = wide(path);
    if (device_name(name)) {
        error = kNotRegular;
        return false;
    }
    // OPEN_ALWAYS and no truncation yet: nothing there is changed before it
    // is known to be a regular file. A reparse point (a link) is opened as
    // itself, and refused; a named pipe is refused before a byte is
    // written, so that no write waits for its reader.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        const DWORD attributes = GetFileAttributesW(name.c_str());
        const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        error = e == ERROR_ACCESS_DENIED && directory ? kNotRegular : static_cast<Error>(e);
        return false;
    }
    DWORD attributes = 0;
    const DWORD not_regular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
    if (GetFileType(h) != FILE_TYPE_DISK || (attributes_of(h, attributes) && (attributes & not_regular))) {
        CloseHandle(h);
        error = kNotRegular;
        return false;
    }
    bool ok = SetEndOfFile(h) != 0;
    while (ok && n > 0) {
        const DWORD chunk = n < (DWORD(1) << 30) ? static_cast<DWORD>(n) : (DWORD(1) << 30);
        DWORD wrote = 0;
        ok = WriteFile(h, p, chunk, &wrote, nullptr) && wrote > 0;
        p += wrote;
        n -= wrote;
    }
    DWORD e = ok ? NO_ERROR : GetLastError();
    if (!CloseHandle(h) && ok) {
        ok = false;
        e = GetLastError();
    }
    if (!ok)
        error = static_cast<Error>(e != NO_ERROR ? e : ERROR_WRITE_FAULT);
    return ok;
}

bool write_stdout(const char* p, size_t n) { return write_all(STD_OUTPUT_HANDLE, p, n); }

bool write_stderr(const char* p, size_t n) { return write_all(STD_ERROR_HANDLE, p, n); }

// Windows has no signal for a closed pipe or a size limit: WriteFile fails,
// and the caller sees it.
void keep_failed_writes_as_errors() {}

const char* describe(Error error, char* buf, size_t n)
{
    if (const char* own = own_error_text(error)) {
        std::snprintf(buf, n, "%s", own);
        return buf;
    }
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
