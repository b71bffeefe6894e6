// The reader's vector kernels, in one table of sets, one set per level of
// the instruction set, chosen once for the processor the checker runs on.
//
// The kernels are picked by the same facts about the processor, so they are
// chosen together, in one place: a row names the level it needs, how to
// tell whether the processor has it, and the build of each kernel for it.
// The rows go from the most capable down, and the last one runs on every
// processor. The reader takes the first row the processor runs
// (kernels()); the tests run each build against a plain loop, and the bench
// prints the row taken, so that what is tested, what runs and what is
// measured are the same rows.
//
// Invariants. Every kernel of a row gives the same result as the plain
// loop (the tests'), whatever the row: a row changes the speed, never a
// verdict. A row's `runs` covers every instruction each of its kernels
// uses, and is capped by CHECKER_ISA_CAP (cpu.h), so that a build can be
// told to run what a processor without AVX-512 runs.
#pragma once

#include <cstddef>
#include <cstdint>

// What a block scan found (kernels().equal_lines).
struct EqualLines {
    size_t lines;  // complete lines skipped
    size_t bytes;  // bytes they take, LFs included
    // Where the scan stopped, and whether a CR is there, in either window:
    // one that the reader may have yet to translate.
    size_t stop;
    bool cr;
};

struct Kernels {
    // The level, as the tests and the bench name it.
    const char* level;
    // Whether this processor runs every kernel of the set.
    bool (*runs)();
    // Which build of each kernel the set holds, for the bench's report.
    const char* builds;

    // From the start of a line in both `a` and `b` (n bytes each), counts
    // the lines that are byte-for-byte equal, end with LF within the n
    // bytes and have at most 99 characters, stopping after `max_lines` of
    // them. Bytes at offsets [mixed_from, mixed_to) are text in one window
    // and raw in the other: a line that holds a CR there is not counted.
    EqualLines (*equal_lines)(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                              uint64_t max_lines);

    // The length of the run of LFs that p[0, n) starts with: where the
    // first byte that is not LF is, or n.
    size_t (*leading_lfs)(const char* p, size_t n);

    // Rewrites p[0, n) in place, dropping every CR that is followed by LF,
    // and returns the number of bytes kept. A CR in the last byte cannot be
    // decided yet: it is not kept, and `trailing_cr` says so, so the caller
    // can hold it until the next byte arrives (or the file ends, and it is
    // an ordinary CR).
    size_t (*crlf_to_lf)(char* p, size_t n, bool& trailing_cr);
};

// The set this processor runs best: the first row of the table it runs,
// chosen on the first call and the same on every call after it.
const Kernels& kernels();

// Every row, the most capable first, for the tests and the bench.
struct KernelTable {
    const Kernels* rows;
    size_t size;
    const Kernels* begin() const { return rows; }
    const Kernels* end() const { return rows + size; }
};
KernelTable kernel_table();
