#include "line_scan.h"

#include "kernels.h"
#include "line_scan_blocks.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace line_blocks {
namespace {

#if defined(__x86_64__)

template <bool kStopAtCr>
inline Masks sse2(const char* a, const char* b)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i go = _mm_set1_epi8(-1);
    uint64_t lfs = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
        __m128i g = _mm_cmpeq_epi8(x, y);
        if (kStopAtCr)
            g = _mm_andnot_si128(_mm_cmpeq_epi8(x, cr), g);
        go = _mm_and_si128(go, g);
        lfs |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))) << (16 * k);
    }
    return {uint64_t(~unsigned(_mm_movemask_epi8(go)) & 0xffffu), lfs};
}

#endif

// For processors without the vector paths.
template <bool kStopAtCr>
Masks portable(const char* a, const char* b)
{
    uint64_t stop = 0, lfs = 0;
    for (unsigned k = 0; k < kBlock; ++k) {
        stop |= uint64_t(a[k] != b[k] || (kStopAtCr && a[k] == '\r')) << k;
        lfs |= uint64_t(a[k] == '\n') << k;
    }
    return {stop, lfs};
}

}  // namespace
}  // namespace line_blocks

#if defined(__x86_64__)
EqualLines equal_lines_sse2(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                            uint64_t max_lines)
{
    using namespace line_blocks;
    return scan<sse2<true>, sse2<false>>(a, b, n, mixed_from, mixed_to, max_lines);
}
#endif

EqualLines equal_lines_portable(const char* a, const char* b, size_t n, size_t mixed_from, size_t mixed_to,
                                uint64_t max_lines)
{
    using namespace line_blocks;
    return scan<portable<true>, portable<false>>(a, b, n, mixed_from, mixed_to, max_lines);
}

uint64_t skip_equal_lines(TextModeStream& out, TextModeStream& ok, uint64_t limit)
{
    // Enough bytes for a whole line of 99 characters and its LF, and more.
    constexpr size_t kWant = TextModeStream::kMaxCarry;
    const Kernels& k = kernels();
    uint64_t skipped = 0;
    while (skipped < limit && out.good() && ok.good()) {
        out.top_up(kWant);
        ok.top_up(kWant);
        const size_t n = std::min(out.window_size(), ok.window_size());
        const size_t out_clean = std::min(out.clean_size(), n), ok_clean = std::min(ok.clean_size(), n);
        const EqualLines e = k.equal_lines(out.window(), ok.window(), n, std::min(out_clean, ok_clean),
                                         std::max(out_clean, ok_clean), limit - skipped);
        // Lines consumed raw keep their CR LF pairs: consume them before
        // any translation shortens them.
        out.advance(e.bytes);
        ok.advance(e.bytes);
        skipped += e.lines;
        // Stopped on a CR: translate the side (or sides) where it is raw,
        // and look again.
        bool translated = false;
        if (e.cr) {
            const size_t at = e.stop - e.bytes;
            if (out.clean_size() <= at && out.window()[at] == '\r')
                translated |= out.translate();
            if (ok.clean_size() <= at && ok.window()[at] == '\r')
                translated |= ok.translate();
        }
        if (e.lines == 0 && !translated)
            break;
    }
    return skipped;
}

size_t leading_lfs_portable(const char* p, size_t n)
{
    constexpr uint64_t kLfs = 0x0a0a0a0a0a0a0a0aULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w != kLfs)
            break;
    }
    while (i < n && p[i] == '\n')
        ++i;
    return i;
}

#if defined(__x86_64__)
size_t leading_lfs_sse2(const char* p, size_t n)
{
    const __m128i lf = _mm_set1_epi8('\n');
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf))) & 0xffffu;
        if (other != 0)
            return i + static_cast<size_t>(__builtin_ctz(other));
    }
    while (i < n && p[i] == '\n')
        ++i;
    return i;
}

__attribute__((target("avx2"))) size_t leading_lfs_avx2(const char* p, size_t n)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    size_t i = 0;
    // 64 bytes a step, one test for both halves: a file of empty lines is
    // all LF, and the step ends only at its first other byte.
    for (; i + 64 <= n; i += 64) {
        const __m256i x0 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), lf);
        const __m256i x1 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)), lf);
        if (unsigned(_mm256_movemask_epi8(_mm256_and_si256(x0, x1))) != 0xffffffffu) {
            const uint64_t all = uint64_t(unsigned(_mm256_movemask_epi8(x0))) |
                                 uint64_t(unsigned(_mm256_movemask_epi8(x1))) << 32;
            return i + static_cast<size_t>(__builtin_ctzll(~all));
        }
    }
    while (i < n && p[i] == '\n')
        ++i;
    return i;
}
#endif

uint64_t skip_empty_lines(TextModeStream& out, uint64_t limit)
{
    const auto leading_lfs = kernels().leading_lfs;
    uint64_t skipped = 0;
    while (skipped < limit && out.good()) {
        out.top_up(TextModeStream::kMaxCarry);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(out.window_size(), limit - skipped));
        // Raw bytes past the clean part read the same up to their first CR:
        // an LF there is an LF in text too.
        const size_t lfs = leading_lfs(out.window(), n);
        out.advance(lfs);
        skipped += lfs;
        // Stopped on a raw CR: it may be the first half of a CR LF pair.
        if (lfs < n && out.clean_size() == 0 && out.window()[0] == '\r' && out.translate())
            continue;
        if (lfs == 0)
            break;
    }
    return skipped;
}
