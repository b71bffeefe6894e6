/*
 * Splits a testlib command line into file arguments or a fault text, maps a verdict class to
 * testlib's leading word, and rewrites message bytes for standard error and for XML. The functions
 * share no state. A message meant for XML goes through testlib_printable first, since
 * testlib_xml_escaped would turn both marker bytes into dots.
 */
#include "testlib_protocol.h"

#include <cstring>

TestlibCommand testlib_command(int argc, char** argv)
{
    TestlibCommand c;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--testset") == 0) {
            // A testset must be named; a group may be the empty string.
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return {{}, "Expected non-empty testset after --testset command line parameter"};
            ++i;
        } else if (std::strcmp(argv[i], "--group") == 0) {
            if (i + 1 >= argc)
                return {{}, "Expected group after --group command line parameter"};
            ++i;
        } else {
            c.files.push_back(argv[i]);
        }
    }
    return c;
}

const char* testlib_prefix(Judged judged)
{
    switch (judged) {
    case Judged::accepted:
        return "ok ";
    case Judged::wrong:
        return "wrong answer ";
    case Judged::presentation:
        return "wrong output format ";
    case Judged::judge_fault:
        // Leaves for the return below, which also serves a value outside the enum.
        break;
    }
    return "FAIL ";
}

std::string testlib_printable(const std::string& message)
{
    const size_t open = message.find('\x0b'), close = message.find('\x11');
    if (open == std::string::npos || close == std::string::npos || open > close ||
        message.find('\x0b', open + 1) != std::string::npos || message.find('\x11', close + 1) != std::string::npos)
        return message;
    std::string shown = message;
    shown[open] = '(';
    shown[close] = ')';
    return shown;
}

std::string testlib_xml_escaped(const std::string& text)
{
    std::string s;
    for (const char ch : text) {
        switch (ch) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        default:
            // The cast matters where char is signed: a byte such as 0xe9 would compare as
            // negative, so below 0x20, and come out as a dot.
            s += static_cast<unsigned char>(ch) < 0x20 ? '.' : ch;
        }
    }
    return s;
}
