// What the processor can run, for picking a vector path at run time.
//
// The C library has already asked the processor at start-up; asking again
// (cpuid, as the compiler's own check does) traps to the hypervisor on a
// virtual machine, which costs a tiny test's run a share that the bench
// sees (docs/performance.md). So the library's answer is used where it has
// one. The reader asks once, for its row of the kernel table (kernels.h).
#pragma once

#if defined(__x86_64__)
#if defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// The header spells bool as C does, which clang's C++ does not accept.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#define CHECKER_DEFINED_BOOL
#endif
#include <sys/platform/x86.h>
#ifdef CHECKER_DEFINED_BOOL
#undef _Bool
#undef CHECKER_DEFINED_BOOL
#endif
#define CHECKER_LIBC_CPU_FEATURES 1
#endif
#endif

// One feature, from the C library's table where there is one.
#ifdef CHECKER_LIBC_CPU_FEATURES
#define CHECKER_CPU_HAS(feature, compiler_name) CPU_FEATURE_ACTIVE(feature)
#else
#define CHECKER_CPU_HAS(feature, compiler_name) (__builtin_cpu_init(), __builtin_cpu_supports(compiler_name))
#endif

// CHECKER_ISA_CAP, a build option, caps the vector paths picked, so that a
// processor with AVX-512 can measure the paths of one without it: 2 stops at
// AVX2, 1 at SSSE3 (and the SSE2 scan). Unset, everything the processor runs.
#ifndef CHECKER_ISA_CAP
#define CHECKER_ISA_CAP 3
#endif

namespace cpu {

inline bool has_avx2_popcnt()
{
    return CHECKER_ISA_CAP >= 2 && CHECKER_CPU_HAS(AVX2, "avx2") && CHECKER_CPU_HAS(POPCNT, "popcnt");
}

// AVX2 with the bit instructions that came with it (POPCNT, BMI1's TZCNT,
// LZCNT), so that a mask without a set bit needs no branch.
inline bool has_avx2_bmi()
{
    return has_avx2_popcnt() && CHECKER_CPU_HAS(BMI1, "bmi") && CHECKER_CPU_HAS(LZCNT, "lzcnt");
}

inline bool has_ssse3_popcnt()
{
    return CHECKER_CPU_HAS(SSSE3, "ssse3") && CHECKER_CPU_HAS(POPCNT, "popcnt");
}

inline bool has_avx512_vbmi2_popcnt()
{
    return CHECKER_ISA_CAP >= 3 && CHECKER_CPU_HAS(AVX512F, "avx512f") && CHECKER_CPU_HAS(AVX512BW, "avx512bw") &&
           CHECKER_CPU_HAS(AVX512_VBMI2, "avx512vbmi2") && CHECKER_CPU_HAS(POPCNT, "popcnt");
}

}  // namespace cpu
#endif
