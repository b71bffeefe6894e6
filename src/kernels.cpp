#include "kernels.h"

#include "cpu.h"
#include "crlf.h"
#include "line_scan.h"

#include <atomic>

namespace {

bool every_processor() { return true; }

#if defined(__x86_64__)
// The VBMI2 row keeps the AVX2 block scan and LF run (next to the kernel's
// copy in read(2), the scan is a small share of a run: docs/performance.md),
// so it needs what the AVX2 row needs too, which every such processor has.
bool avx512_vbmi2() { return cpu::has_avx2_bmi() && cpu::has_avx512_vbmi2_popcnt(); }
#endif

// Constant-initialised (addresses and literals only): no code runs before
// main to build it.
const Kernels kTable[] = {
#if defined(__x86_64__)
    {"avx512_vbmi2", avx512_vbmi2, "block scan avx2, CR LF rewrite avx512_vbmi2, LF run avx2", equal_lines_avx2,
     leading_lfs_avx2, crlf_to_lf_avx512_vbmi2},
    {"avx2", cpu::has_avx2_bmi, "block scan avx2, CR LF rewrite avx2, LF run avx2", equal_lines_avx2,
     leading_lfs_avx2, crlf_to_lf_avx2},
    {"ssse3", cpu::has_ssse3_popcnt, "block scan sse2, CR LF rewrite ssse3, LF run sse2", equal_lines_sse2,
     leading_lfs_sse2, crlf_to_lf_ssse3},
    // SSE2 is part of x86-64 itself.
    {"sse2", every_processor, "block scan sse2, CR LF rewrite scalar, LF run sse2", equal_lines_sse2,
     leading_lfs_sse2, crlf_to_lf_scalar},
#endif
    {"portable", every_processor, "block scan portable, CR LF rewrite scalar, LF run portable",
     equal_lines_portable, leading_lfs_portable, crlf_to_lf_scalar},
};

constexpr size_t kRows = sizeof kTable / sizeof kTable[0];

// The row taken, set on the first call. Not a function-local static: its
// thread-safe guard would link in the C++ runtime's exception support,
// whose start-up allocation costs every run of the checker more than a tiny
// test does. Two threads that both find it unset choose the same row, so
// the race is harmless, and a relaxed load is all a later call pays.
std::atomic<const Kernels*> g_chosen{nullptr};

const Kernels* choose()
{
    for (const Kernels& row : kTable)
        if (row.runs())
            return &row;
    return &kTable[kRows - 1];
}

}  // namespace

const Kernels& kernels()
{
    const Kernels* chosen = g_chosen.load(std::memory_order_relaxed);
    if (chosen == nullptr) {
        chosen = choose();
        g_chosen.store(chosen, std::memory_order_relaxed);
    }
    return *chosen;
}

KernelTable kernel_table() { return {kTable, kRows}; }
