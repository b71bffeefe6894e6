// The AVX2 build of the block scan. Its functions carry the instruction set
// themselves, so this file needs no flag of its own and builds the same
// inside a single-file source; it runs only where the processor has AVX2,
// POPCNT, BMI1 and LZCNT (cpu::has_avx2_bmi).
#include "line_scan_blocks.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace line_blocks {
namespace {

__attribute__((target("avx2,popcnt,bmi,lzcnt"))) inline uint64_t bits(__m256i lo, __m256i hi)
{
    return uint64_t(unsigned(_mm256_movemask_epi8(lo))) | uint64_t(unsigned(_mm256_movemask_epi8(hi))) << 32;
}

template <bool kStopAtCr>
__attribute__((target("avx2,popcnt,bmi,lzcnt"))) inline Masks avx2(const char* a, const char* b)
{
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    __m256i go0 = _mm256_cmpeq_epi8(x0, y0), go1 = _mm256_cmpeq_epi8(x1, y1);
    if (kStopAtCr) {
        const __m256i cr = _mm256_set1_epi8('\r');
        go0 = _mm256_andnot_si256(_mm256_cmpeq_epi8(x0, cr), go0);
        go1 = _mm256_andnot_si256(_mm256_cmpeq_epi8(x1, cr), go1);
    }
    const __m256i lf = _mm256_set1_epi8('\n');
    const unsigned go = unsigned(_mm256_movemask_epi8(_mm256_and_si256(go0, go1)));
    return {~go, bits(_mm256_cmpeq_epi8(x0, lf), _mm256_cmpeq_epi8(x1, lf))};
}

}  // namespace
}  // namespace line_blocks

// The scan is written once, for no instruction set in particular; flatten
// inlines it and the block functions here, where AVX2 is on, so that the
// loop runs as one function with AVX2 throughout, not a call per block.
__attribute__((target("avx2,popcnt,bmi,lzcnt"), flatten)) EqualLines equal_lines_avx2(const char* a, const char* b, size_t n,
                                                                                    size_t mixed_from, size_t mixed_to,
                                                                                    uint64_t max_lines)
{
    using namespace line_blocks;
    return scan<avx2<true>, avx2<false>>(a, b, n, mixed_from, mixed_to, max_lines);
}

#endif
