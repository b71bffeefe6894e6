// Text-mode line ends: each CR LF pair becomes LF, in place.
#pragma once

#include <cstddef>

// Rewrites p[0, n) in place, dropping every CR that is followed by LF, and
// returns the number of bytes kept. A CR in the last byte cannot be decided
// yet: it is not kept, and `trailing_cr` says so, so the caller can hold it
// until the next byte arrives (or the file ends, and it is an ordinary CR).
size_t crlf_to_lf(char* p, size_t n, bool& trailing_cr);
