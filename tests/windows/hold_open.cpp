// hold-open FILE: opens FILE as a contestant's program that has not closed
// its output holds it (write and delete access, sharing only reading), says
// "held" on standard output, and keeps it open until standard input ends.
//
// A checker that opens with less than full sharing fails on such a file
// with ERROR_SHARING_VIOLATION; the end-to-end rows run it beside the
// checker. It is a Windows program because only the Windows side knows of
// share modes: a Linux process holding the file tells Wine nothing.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace {

bool say(const char* text, DWORD n)
{
    DWORD wrote = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, n, &wrote, nullptr) && wrote == n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hold-open FILE\n");
        return 2;
    }
    const HANDLE h = CreateFileA(argv[1], GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold-open: cannot open %s: error %lu\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    if (!say("held\n", 5))
        return 1;
    char buf[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &got, nullptr) && got > 0) {
    }
    CloseHandle(h);
    return 0;
}
