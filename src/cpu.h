// What the processor can run, for picking a vector path at run time.
//
// The C library has already asked the processor at start-up; asking again
// (cpuid, as the compiler's own check does) traps to the hypervisor on a
// virtual machine and was measured at tens of microseconds: a tenth of the
// run of a tiny test. So the library's answer is used where it has one.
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

namespace cpu {

inline bool has_avx2_popcnt()
{
#ifdef CHECKER_LIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif
}

inline bool has_ssse3_popcnt()
{
#ifdef CHECKER_LIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(POPCNT);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
#endif
}

inline bool has_avx512_vbmi2_popcnt()
{
#ifdef CHECKER_LIBC_CPU_FEATURES
    return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
           CPU_FEATURE_ACTIVE(POPCNT);
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
#endif
}

}  // namespace cpu
#endif
