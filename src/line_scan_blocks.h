// The block scan behind equal_lines(), shared by the builds of it for each
// instruction set. Everything here has internal linkage: a translation unit
// built for AVX2 must not lend its copies to one built for the baseline.
#pragma once

#include <cstddef>
#include <cstdint>

struct EqualLines {
    size_t lines;  // complete lines skipped
    size_t bytes;  // bytes they take, LFs included
};

// AVX2 build of equal_lines(), in its own translation unit.
EqualLines equal_lines_avx2(const char* a, const char* b, size_t n, uint64_t max_lines);

namespace line_blocks {
namespace {

// The idea. Lines of 6 to 14 characters make a line-by-line comparison pay
// for a call, a search and a compare per line: several times the cost of
// `cmp -s`. While the two files agree byte for byte, the line structure only
// matters in two ways: how many lines have gone by (to stop at the count),
// and whether a line has grown past 99 characters (which the exact rules
// must handle). Both come out of one pass over 64-byte blocks that also
// compares the blocks: a mask of unequal bytes and a mask of LFs.
//
// Invariants. `start` is the offset of the first character of the current
// line, and every line before it has been counted and was at most 99
// characters long. Two LFs inside one 64-byte block are less than 64 bytes
// apart, so within a block only the first LF can end an over-long line;
// a block without LF only needs the length of the line so far checked.
// Everything else (a difference, the count reached within a block, the
// last bytes) goes through a plain byte loop over less than two blocks.
//
// Measured (bench/run.sh, 10^7 lines of 6-14 characters, 110 MB a file):
// the scan itself takes well under the time of the read(2) copies it follows;
// see the README's performance section for the whole-run figures.

constexpr size_t kBlock = 64;
constexpr size_t kMax = 99;  // the longest line the exact read accepts

struct Masks {
    uint64_t unequal;
    uint64_t lf;
};

template <Masks (*block_masks)(const char*, const char*)>
inline EqualLines scan(const char* a, const char* b, size_t n, uint64_t max_lines)
{
        uint64_t lines = 0;
    size_t start = 0;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const Masks m = block_masks(a + i, b + i);
        if (m.unequal != 0)
            break;
        if (m.lf == 0) {
            if (i + kBlock - start > kMax)
                return {static_cast<size_t>(lines), start};
            continue;
        }
        if (i + static_cast<size_t>(__builtin_ctzll(m.lf)) - start > kMax)
            return {static_cast<size_t>(lines), start};
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(m.lf));
        if (lines + count >= max_lines)
            break;
        lines += count;
        start = i + kBlock - static_cast<size_t>(__builtin_clzll(m.lf));
    }
    for (; i < n && a[i] == b[i]; ++i) {
        if (a[i] != '\n')
            continue;
        if (i - start > kMax)
            break;
        start = i + 1;
        if (++lines == max_lines)
            break;
    }
    return {static_cast<size_t>(lines), start};
}

}  // namespace
}  // namespace line_blocks
