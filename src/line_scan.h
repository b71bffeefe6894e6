// The fast path of the comparison: whole lines that the line-by-line
// comparison would find equal, skipped a block at a time.
#pragma once

#include "line_scan_blocks.h"
#include "text_stream.h"

#include <cstddef>
#include <cstdint>

// From the start of a line in both `a` and `b` (n bytes each), counts the
// lines that are byte-for-byte equal, end with LF within the n bytes and
// have at most 99 characters, stopping after `max_lines` of them. Bytes at
// offsets [mixed_from, mixed_to) are text in one window and raw in the
// other: a line that holds a CR there is not counted.
EqualLines equal_lines(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                       uint64_t max_lines);

// The builds behind equal_lines(), which uses the best the processor runs;
// tests check every one it can run. (equal_lines_avx2 is declared with the
// block scan.)
EqualLines equal_lines_portable(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                                uint64_t max_lines);
#if defined(__x86_64__)
EqualLines equal_lines_sse2(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                            uint64_t max_lines);
#endif

// The name of the build equal_lines() uses on this processor ("avx2",
// "sse2" or "portable"), for the benchmark's report.
const char* equal_lines_build();

// The length of the run of LFs that p[0, n) starts with: where the first
// byte that is not LF is, or n. A reference that has ended gives empty
// lines, and only an empty output line (its LF alone) equals one without a
// line-by-line read.
size_t leading_lfs(const char* p, size_t n);
// Its builds, for tests; leading_lfs() uses the best the processor runs.
size_t leading_lfs_portable(const char* p, size_t n);
#if defined(__x86_64__)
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
