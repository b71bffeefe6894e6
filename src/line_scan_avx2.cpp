// Built with -mavx2 -mpopcnt; called only where the processor has both.
#include "line_scan_blocks.h"

#include <immintrin.h>

namespace line_blocks {
namespace {

inline Masks avx2(const char* a, const char* b)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32));
    const uint64_t equal = uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x0, y0)))) |
                           uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x1, y1)))) << 32;
    const uint64_t lfs = uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x0, lf)))) |
                         uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x1, lf)))) << 32;
    return {~equal, lfs};
}

}  // namespace
}  // namespace line_blocks

EqualLines equal_lines_avx2(const char* a, const char* b, size_t n, uint64_t max_lines)
{
    return line_blocks::scan<line_blocks::avx2>(a, b, n, max_lines);
}
