// pipe-feed CHUNK EMPTY FILE PROGRAM [ARGS...]: runs PROGRAM with ARGS, its
// standard input the server end of a message-mode named pipe read by
// messages, and writes FILE's bytes into the pipe as messages of CHUNK
// bytes, with EMPTY 1: with a message of no bytes before each and after the
// last. Then it closes the pipe and exits with PROGRAM's status.
//
// A message longer than a read's buffer makes ReadFile fail with
// ERROR_MORE_DATA, and a message of no bytes is a read of no bytes that is
// not the end: what a checker reading such a pipe must take in its stride.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string file_bytes(const char* path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buf[65536];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, got);
        std::fclose(f);
    }
    return bytes;
}

HANDLE inheritable(HANDLE h)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// False once the reader has gone, which may stop early.
bool message(HANDLE h, const char* p, DWORD n)
{
    DWORD wrote = 0;
    return WriteFile(h, p, n, &wrote, nullptr) && wrote == n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: pipe-feed CHUNK EMPTY FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const size_t chunk = std::strtoul(argv[1], nullptr, 10);
    const bool empty = std::strcmp(argv[2], "1") == 0;
    const std::string bytes = file_bytes(argv[3]);
    const std::string name = "\\\\.\\pipe\\quillbridge-pipe-feed-" + std::to_string(GetCurrentProcessId());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 65536, 0,
                                           &inherit);
    const HANDLE client =
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (chunk == 0 || server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "pipe-feed: cannot make the pipe: error %lu\n", static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    std::string command;
    for (int i = 4; i < argc; ++i)
        command += std::string(i > 4 ? " \"" : "\"") + argv[i] + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = server;
    start.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    start.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        std::fprintf(stderr, "pipe-feed: cannot run %s: error %lu\n", argv[4], static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    CloseHandle(server);
    bool reading = true;
    for (size_t at = 0; reading && at < bytes.size(); at += chunk) {
        const size_t n = bytes.size() - at < chunk ? bytes.size() - at : chunk;
        reading = (!empty || message(client, "", 0)) && message(client, bytes.data() + at, static_cast<DWORD>(n));
    }
    if (reading && empty)
        message(client, "", 0);
    CloseHandle(client);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
