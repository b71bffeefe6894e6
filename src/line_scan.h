// The fast path of the comparison: whole lines that the line-by-line
// comparison would find equal, skipped a block at a time.
#pragma once

#include "line_scan_blocks.h"
#include "text_stream.h"

#include <cstddef>
#include <cstdint>

// From the start of a line in both `a` and `b` (n bytes each), counts the
// lines that are byte-for-byte equal, end with LF within the n bytes, have
// at most 99 characters and hold no raw CR (a CR at or after offset `clean`),
// stopping after `max_lines` of them.
EqualLines equal_lines(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines);

// The builds behind equal_lines(), which uses the best the processor runs;
// tests check every one it can run. (equal_lines_avx2 is declared with the
// block scan.)
EqualLines equal_lines_portable(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines);
#if defined(__x86_64__)
EqualLines equal_lines_sse2(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines);
#endif

// Consumes up to `limit` lines from both streams, as long as each of them
// is one that the exact comparison would read from both streams with
// success and find equal: the same bytes, at most 99 of them, then LF.
// Returns how many lines it consumed; the streams' flags are untouched, so
// the exact comparison takes over at the first line that needs its rules.
uint64_t skip_equal_lines(TextModeStream& out, TextModeStream& ok, uint64_t limit);
