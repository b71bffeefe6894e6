// The fast path of the comparison: whole lines that the line-by-line
// comparison would find equal, skipped a block at a time.
#pragma once

#include "line_scan_blocks.h"
#include "text_stream.h"

#include <cstddef>
#include <cstdint>

// The builds of the block scan and of the LF run, one per instruction set,
// each with the result that Kernels::equal_lines and Kernels::leading_lfs
// describe; the reader takes the ones of its row of the kernel table
// (kernels.h). equal_lines_avx2 is declared with the block scan.
EqualLines equal_lines_portable(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                                uint64_t max_lines);
size_t leading_lfs_portable(const char* p, size_t n);
#if defined(__x86_64__)
EqualLines equal_lines_sse2(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                            uint64_t max_lines);
size_t leading_lfs_sse2(const char* p, size_t n);
size_t leading_lfs_avx2(const char* p, size_t n);
#endif

// Consumes up to `limit` lines from both streams, as long as each of them
// is one that the exact comparison would read from both streams with
// success and find equal: the same bytes, at most 99 of them, then LF.
// Returns how many lines it consumed; the streams' flags are untouched, so
// the exact comparison takes over at the first line that needs its rules.
uint64_t skip_equal_lines(TextModeStream& out, TextModeStream& ok, uint64_t limit);

// Consumes up to `limit` empty lines from the output, once the reference has
// ended: each is a line that the exact comparison would read with success
// and find equal to the reference's empty line. In text mode an empty line
// is LF or CR LF; a lone CR is a character. Returns how many it consumed;
// the flags are untouched, and the first line that is not empty (or the
// end of the file, or a read error) is left to the exact comparison.
uint64_t skip_empty_lines(TextModeStream& out, uint64_t limit);
