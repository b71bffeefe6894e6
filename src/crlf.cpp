#include "crlf.h"

#include <cstring>

size_t crlf_to_lf(char* p, size_t n, bool& trailing_cr)
{
    trailing_cr = false;
    if (n == 0)
        return 0;
    // Files with LF line ends are the common case: one memchr and done.
    const void* cr = std::memchr(p, '\r', n);
    if (cr == nullptr)
        return n;
    size_t in = static_cast<size_t>(static_cast<const char*>(cr) - p);
    size_t out = in;
    for (; in + 1 < n; ++in) {
        if (p[in] == '\r' && p[in + 1] == '\n')
            continue;
        p[out++] = p[in];
    }
    if (p[n - 1] == '\r')
        trailing_cr = true;
    else
        p[out++] = p[n - 1];
    return out;
}
