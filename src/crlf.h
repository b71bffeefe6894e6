// Text-mode line ends: each CR LF pair becomes LF, in place.
#pragma once

#include <cstddef>

// Rewrites p[0, n) in place, dropping every CR that is followed by LF, and
// returns the number of bytes kept. A CR in the last byte cannot be decided
// yet: it is not kept, and `trailing_cr` says so, so the caller can hold it
// until the next byte arrives (or the file ends, and it is an ordinary CR).
// Uses the fastest kernel the processor runs.
size_t crlf_to_lf(char* p, size_t n, bool& trailing_cr);

// The kernels behind crlf_to_lf(), each with the same result, so that tests
// can check every one the processor runs.
enum class CrlfKernel { scalar, ssse3, avx2, avx512_vbmi2 };
bool crlf_kernel_runs(CrlfKernel kernel);
// The kernel crlf_to_lf() uses on this processor, and its name.
CrlfKernel crlf_best_kernel();
const char* crlf_kernel_name(CrlfKernel kernel);
size_t crlf_to_lf_with(CrlfKernel kernel, char* p, size_t n, bool& trailing_cr);
