#include "line_scan.h"

#include "cpu.h"
#include "line_scan_blocks.h"

#include <algorithm>
#include <atomic>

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
    uint64_t go = 0, lfs = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
        __m128i g = _mm_cmpeq_epi8(x, y);
        if (kStopAtCr)
            g = _mm_andnot_si128(_mm_cmpeq_epi8(x, cr), g);
        go |= uint64_t(unsigned(_mm_movemask_epi8(g))) << (16 * k);
        lfs |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))) << (16 * k);
    }
    return {~go, lfs};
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

namespace {

using ScanFn = EqualLines (*)(const char*, const char*, size_t, size_t, uint64_t);

ScanFn pick_scan()
{
#if defined(__x86_64__)
    if (cpu::has_avx2_popcnt())
        return equal_lines_avx2;
    return equal_lines_sse2;
#else
    return equal_lines_portable;
#endif
}

// Picked on first use. Not a function-local static: its thread-safe guard
// would link in the C++ runtime's exception support, whose start-up
// allocation costs every run of the checker more than a tiny test does.
std::atomic<ScanFn> chosen_scan{nullptr};

}  // namespace

#if defined(__x86_64__)
EqualLines equal_lines_sse2(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines)
{
    using namespace line_blocks;
    return scan<sse2<true>, sse2<false>>(a, b, n, clean, max_lines);
}
#endif

EqualLines equal_lines_portable(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines)
{
    using namespace line_blocks;
    return scan<portable<true>, portable<false>>(a, b, n, clean, max_lines);
}

EqualLines equal_lines(const char* a, const char* b, size_t n, size_t clean, uint64_t max_lines)
{
    ScanFn fn = chosen_scan.load(std::memory_order_relaxed);
    if (fn == nullptr) {
        fn = pick_scan();
        chosen_scan.store(fn, std::memory_order_relaxed);
    }
    return fn(a, b, n, clean, max_lines);
}

uint64_t skip_equal_lines(TextModeStream& out, TextModeStream& ok, uint64_t limit)
{
    // Enough bytes for a whole line of 99 characters and its LF, and more.
    constexpr size_t kWant = TextModeStream::kMaxCarry;
    uint64_t skipped = 0;
    while (skipped < limit && out.good() && ok.good()) {
        out.top_up(kWant);
        ok.top_up(kWant);
        const size_t n = std::min(out.window_size(), ok.window_size());
        const size_t clean = std::min(out.clean_size(), ok.clean_size());
        const EqualLines e = equal_lines(out.window(), ok.window(), n, clean, limit - skipped);
        // A raw CR: translate the side (or sides) it is raw in, and look again.
        bool translated = false;
        if (e.raw_cr) {
            if (out.clean_size() <= e.stop)
                translated |= out.translate();
            if (ok.clean_size() <= e.stop)
                translated |= ok.translate();
        }
        if (e.lines == 0 && !translated)
            break;
        out.advance(e.bytes);
        ok.advance(e.bytes);
        skipped += e.lines;
    }
    return skipped;
}
