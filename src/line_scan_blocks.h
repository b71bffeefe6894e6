// The block scan behind Kernels::equal_lines, shared by its builds for each
// instruction set. Everything here has internal linkage, so that each
// build's instantiation of the scan stays with the function that makes it.
#pragma once

#include "kernels.h"

#include <cstddef>
#include <cstdint>

// The AVX2 build of Kernels::equal_lines, in its own file (x86-64 only).
EqualLines equal_lines_avx2(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                            uint64_t max_lines);

namespace line_blocks {
namespace {

// The idea. Lines of 6 to 14 characters make a line-by-line comparison pay
// for a call, a search and a compare per line: several times the cost of
// `cmp -s`. While the two files agree byte for byte, the line structure only
// matters in two ways: how many lines have gone by (to stop at the count),
// and whether a line has grown past 99 characters (which the exact rules
// must handle). Both come out of one pass over 64-byte blocks that also
// compares the blocks.
//
// CR. Text mode is a function of the bytes: where both windows hold raw
// bytes, or both hold text, equal bytes read as equal text, line for line,
// and a raw line is never shorter than its text. So a CR only matters where
// one window is text and the other raw (a file with CR LF line ends against
// one with LF, once the first is translated): there a CR stops the scan.
// Two files with LF line ends, or two with CR LF, are never translated.
//
// Invariants. `start` is the offset of the first character of the current
// line, and every line before it has been counted and was at most 99
// characters long. Two LFs inside one 64-byte block are less than 64 bytes
// apart, so within a block only the first LF can end an over-long line; a
// block without LF is taken as if its last byte were one, so a line that
// grows past 99 characters is caught a block later at the latest. Whatever
// stops the blocks (a difference, a CR where it matters, a long line, the
// count) lies within the next block or so, where a plain byte loop decides
// exactly.
//
// Cost. On equal files of short lines the kernel's copies in read(2) take
// most of the run, and the rest is this loop: so a block takes one branch
// (the stop, the length and the count tested together, the count only when
// it could be reached), two files with LF take no CR test, and while every
// 32 bytes of a block hold an LF the length test is left out (what each of
// these saved is in docs/performance.md).

constexpr size_t kBlock = 64;
constexpr size_t kMax = 99;  // the longest line the exact read accepts

struct Masks {
    // Nonzero when a byte differs (with kStopAtCr, or is a CR); the byte
    // loop finds which.
    uint64_t stop;
    uint64_t lf;  // the LFs, one bit a byte
};

using BlockFn = Masks (*)(const char*, const char*);

struct Run {
    uint64_t lines;
    size_t start;
    size_t i;
};

// Whole blocks while they end by `end`; false when one stopped the run.
template <BlockFn block, bool kCounted>
inline bool run_blocks(const char* a, const char* b, size_t end, uint64_t max_lines, Run& r)
{
    uint64_t lines = r.lines;
    size_t start = r.start, i = r.i;
    bool going = true;
    for (; i + kBlock <= end; i += kBlock) {
        const Masks m = block(a + i, b + i);
        const size_t first_lf = static_cast<size_t>(__builtin_ctzll(m.lf | uint64_t(1) << 63));
        const unsigned count = static_cast<unsigned>(__builtin_popcountll(m.lf));
        bool stop = (m.stop != 0) | (i + first_lf - start > kMax);
        if (kCounted)
            stop |= lines + count >= max_lines;
        if (stop) {
            going = false;
            break;
        }
        lines += count;
        if (m.lf != 0)
            start = i + kBlock - static_cast<size_t>(__builtin_clzll(m.lf));
        // Dense lines: while each 32 bytes of a block hold an LF, no line
        // can reach 64 characters, and only the stop and the count need
        // testing. The block that ends the run is taken again above.
        if (uint32_t(m.lf) != 0 && (m.lf >> 32) != 0) {
            uint64_t last = m.lf;
            size_t j = i + kBlock;
            for (; j + kBlock <= end; j += kBlock) {
                const Masks d = block(a + j, b + j);
                const unsigned c = static_cast<unsigned>(__builtin_popcountll(d.lf));
                bool leave = (d.stop != 0) | (uint32_t(d.lf) == 0) | ((d.lf >> 32) == 0);
                if (kCounted)
                    leave |= lines + c >= max_lines;
                if (leave)
                    break;
                lines += c;
                last = d.lf;
            }
            start = j - static_cast<size_t>(__builtin_clzll(last));
            i = j - kBlock;
        }
    }
    r = {lines, start, i};
    return going;
}

// The blocks before the mixed bytes, those that touch them, and the rest.
template <BlockFn cr_block, BlockFn plain_block, bool kCounted>
inline void run_all_blocks(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                           uint64_t max_lines, Run& r)
{
    if (!run_blocks<plain_block, kCounted>(a, b, mixed_from < n ? mixed_from : n, max_lines, r))
        return;
    if (mixed_from < mixed_to &&
        !run_blocks<cr_block, kCounted>(a, b, mixed_to + kBlock - 1 < n ? mixed_to + kBlock - 1 : n, max_lines, r))
        return;
    run_blocks<plain_block, kCounted>(a, b, n, max_lines, r);
}

template <BlockFn cr_block, BlockFn plain_block>
inline EqualLines scan(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                       uint64_t max_lines)
{
    Run r{0, 0, 0};
    // n bytes hold at most n lines: a larger count is never reached here.
    if (max_lines > n)
        run_all_blocks<cr_block, plain_block, false>(a, b, n, mixed_from, mixed_to, max_lines, r);
    else
        run_all_blocks<cr_block, plain_block, true>(a, b, n, mixed_from, mixed_to, max_lines, r);
    uint64_t lines = r.lines;
    size_t start = r.start, i = r.i;
    bool cr = false;
    for (; i < n; ++i) {
        if (a[i] != b[i]) {
            cr = a[i] == '\r' || b[i] == '\r';
            break;
        }
        if (a[i] == '\r' && i >= mixed_from && i < mixed_to) {
            cr = true;
            break;
        }
        if (i - start > kMax)
            break;
        if (a[i] != '\n')
            continue;
        start = i + 1;
        if (++lines == max_lines)
            break;
    }
    return {static_cast<size_t>(lines), start, i, cr};
}

}  // namespace
}  // namespace line_blocks
