// The block scan behind equal_lines(), shared by its builds for each
// instruction set. Everything here has internal linkage, so that each
// build's instantiation of the scan stays with the function that makes it.
#pragma once

#include <cstddef>
#include <cstdint>

struct EqualLines {
    size_t lines;  // complete lines skipped
    size_t bytes;  // bytes they take, LFs included
    // Where the scan stopped, and whether on a raw CR: one that the reader
    // has yet to translate, which may belong to a CR LF pair.
    size_t stop;
    bool raw_cr;
};

// AVX2 build of equal_lines(), in its own file (x86-64 only).
EqualLines equal_lines_avx2(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines);

namespace line_blocks {
namespace {

// The idea. Lines of 6 to 14 characters make a line-by-line comparison pay
// for a call, a search and a compare per line: several times the cost of
// `cmp -s`. While the two files agree byte for byte, the line structure only
// matters in two ways: how many lines have gone by (to stop at the count),
// and whether a line has grown past 99 characters (which the exact rules
// must handle). Both come out of one pass over 64-byte blocks that also
// compares the blocks. The same pass looks for CR in bytes the reader has
// not translated yet, so a file with LF line ends is never searched for CR
// in a pass of its own.
//
// Invariants. `start` is the offset of the first character of the current
// line, and every line before it has been counted, was at most 99
// characters long, and held no raw CR. Two LFs inside one 64-byte block are
// less than 64 bytes apart, so within a block only the first LF can end an
// over-long line; a block without LF only needs the length of the line so
// far checked. Everything else (a difference, a raw CR, the count reached
// within a block, the last bytes) goes through a plain byte loop over less
// than two blocks, which decides exactly.
//
// Measured on 10^7 lines of 6-14 characters (110 MB a file, page cache
// warm): the kernel's copies in read(2) take about 60% of the run and this
// scan about 20%; checking for raw CR here instead of a memchr pass over
// each read made the run about 6% faster.

constexpr size_t kBlock = 64;
constexpr size_t kMax = 99;  // the longest line the exact read accepts

struct Masks {
    uint64_t stop;  // bytes that differ; with kStopAtCr, CRs as well
    uint64_t lf;
};

template <bool kStopAtCr>
using BlockFn = Masks (*)(const char*, const char*);

template <BlockFn<true> raw_block, BlockFn<false> clean_block>
inline EqualLines scan(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines)
{
    uint64_t lines = 0;
    size_t start = 0;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const Masks m = i + kBlock <= clean ? clean_block(a + i, b + i) : raw_block(a + i, b + i);
        if (m.stop != 0)
            break;
        if (m.lf == 0) {
            if (i + kBlock - start > kMax)
                return {static_cast<size_t>(lines), start, i, false};
            continue;
        }
        if (i + static_cast<size_t>(__builtin_ctzll(m.lf)) - start > kMax)
            return {static_cast<size_t>(lines), start, i, false};
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(m.lf));
        if (lines + count >= max_lines)
            break;
        lines += count;
        start = i + kBlock - static_cast<size_t>(__builtin_clzll(m.lf));
    }
    bool raw_cr = false;
    for (; i < n && a[i] == b[i]; ++i) {
        if (a[i] == '\r' && i >= clean) {
            raw_cr = true;
            break;
        }
        if (a[i] != '\n')
            continue;
        if (i - start > kMax)
            break;
        start = i + 1;
        if (++lines == max_lines)
            break;
    }
    return {static_cast<size_t>(lines), start, i, raw_cr};
}

}  // namespace
}  // namespace line_blocks
