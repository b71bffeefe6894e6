// Text-mode line ends: each CR LF pair becomes LF, in place. The builds of
// the rewrite, one per instruction set, each with the result that
// Kernels::crlf_to_lf describes; the reader takes the one of its row of the
// kernel table (kernels.h).
#pragma once

#include <cstddef>

size_t crlf_to_lf_scalar(char* p, size_t n, bool& trailing_cr);
#if defined(__x86_64__)
size_t crlf_to_lf_ssse3(char* p, size_t n, bool& trailing_cr);
size_t crlf_to_lf_avx2(char* p, size_t n, bool& trailing_cr);
size_t crlf_to_lf_avx512_vbmi2(char* p, size_t n, bool& trailing_cr);
#endif
