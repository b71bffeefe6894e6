#include "crlf.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The idea. A file with CR LF line ends has a CR every few bytes, so a loop
// that copies byte by byte, or calls memmove between CRs, costs more than
// the whole comparison. Instead, 16 bytes at a time: one mask of the CRs
// that an LF follows, then a byte shuffle that packs the other bytes to the
// front, stored in two 8-byte halves (a table of 256 shuffles per half).
// Where the processor has AVX-512 VBMI2, one compress instruction packs 64
// bytes by a mask; with AVX2, 32 bytes a step: one mask, one shuffle within
// each 16-byte lane, a 16-byte store per lane, and no branch. Each build
// runs its widest step while whole chunks remain, then the 16-byte one, then
// the bytes left one at a time (docs/performance.md has what each costs).
//
// Invariants. `out <= in`: the output never overtakes the input, so the
// rewrite is in place. A chunk reads its bytes and the next one (to see
// whether an LF follows its last byte) and writes at most as many bytes at
// `out`, below the chunk's end: the byte the next chunk starts with is never
// overwritten before it is read. Everything before the first CR is kept as
// it is, so the vector steps start there.

namespace {

#if defined(__x86_64__)

// C++11 allows a constexpr function one return statement and no loop, so
// the tables below are built from packs of indices, a cell at a time.
template <unsigned... I>
struct Indices {};
template <unsigned N, unsigned... I>
struct MakeIndices : MakeIndices<N - 1, N - 1, I...> {};
template <unsigned... I>
struct MakeIndices<0, I...> {
    using type = Indices<I...>;
};

// The position of the k-th clear bit (from 0) among bits j to 7 of m; 8
// if there are fewer.
constexpr unsigned clear_bit(unsigned m, unsigned k, unsigned j = 0)
{
    return j == 8 ? 8 : ((m >> j) & 1u) ? clear_bit(m, k, j + 1) : k == 0 ? j : clear_bit(m, k - 1, j + 1);
}

template <size_t N>
struct Row {
    uint8_t at[N];
};

// Which table a cell belongs to (each is described where it is declared).
enum class Cells { keep_lo, keep_hi, lane_lo, lane_hi };

constexpr uint8_t kept(unsigned m, unsigned k, unsigned offset, uint8_t none)
{
    return clear_bit(m, k) < 8 ? static_cast<uint8_t>(clear_bit(m, k) + offset) : none;
}

constexpr uint8_t cell(Cells table, unsigned m, unsigned j)
{
    return table == Cells::keep_lo   ? kept(m, j, 0, 0)
           : table == Cells::keep_hi ? kept(m, j, 8, 0)
           : table == Cells::lane_lo ? (j < 8 ? kept(m, j, 0, 0xff) : 0xff)
                                     : (j >= 8 && j < 16 ? kept(m, j - 8, 8, 0xff) : 0xff);
}

template <unsigned... J>
constexpr Row<sizeof...(J)> row(Cells table, unsigned m, Indices<J...>)
{
    return {{cell(table, m, J)...}};
}

struct KeepTable {
    // lo[m]: indices 0-7 of the bytes whose bit in m is clear, packed first.
    Row<8> lo[256];
    // hi[m]: the same for the upper half, indices 8-15.
    Row<8> hi[256];
};

template <unsigned... M>
constexpr KeepTable make_keep_table(Indices<M...>)
{
    return {{row(Cells::keep_lo, M, MakeIndices<8>::type())...}, {row(Cells::keep_hi, M, MakeIndices<8>::type())...}};
}

constexpr KeepTable kKeep = make_keep_table(MakeIndices<256>::type());

// Compacts whole chunks from `in` on; returns where the bytes left start.
__attribute__((target("ssse3,popcnt"))) size_t compact_chunks(char* p, size_t n, size_t in, size_t& out_ref)
{
    // A local copy: stores through `p` may alias a reference, which would
    // make the compiler reload it after each one.
    size_t out = out_ref;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; in + 17 <= n; in += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + in));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + in + 1));
        const unsigned drop =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(next, lf))));
        if (drop == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + out), x);
            out += 16;
            continue;
        }
        const unsigned lo = drop & 0xffu, hi = drop >> 8;
        const __m128i shuffle = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeep.lo[lo].at)),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeep.hi[hi].at)));
        const __m128i packed = _mm_shuffle_epi8(x, shuffle);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + out), packed);
        out += 8 - static_cast<size_t>(__builtin_popcount(lo));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + out), _mm_unpackhi_epi64(packed, packed));
        out += 8 - static_cast<size_t>(__builtin_popcount(hi));
    }
    out_ref = out;
    return in;
}

// Shuffles for a whole 16-byte lane, so that each lane takes one shuffle
// and one store. lo[m]: the kept indices of bytes 0-7, packed first, then
// 0xFF. hi[m]: 8 bytes of 0xFF, the kept indices of bytes 8-15, then 0xFF;
// read from offset c (the CRs dropped from bytes 0-7), it holds them from
// 8 - c on. The smaller of the two, byte for byte, is the lane's shuffle
// (an index with its top bit set gives zero).
struct LaneTable {
    Row<16> lo[256];
    Row<24> hi[256];
};

template <unsigned... M>
constexpr LaneTable make_lane_table(Indices<M...>)
{
    return {{row(Cells::lane_lo, M, MakeIndices<16>::type())...}, {row(Cells::lane_hi, M, MakeIndices<24>::type())...}};
}

constexpr LaneTable kLane = make_lane_table(MakeIndices<256>::type());

// The shuffle of one 16-byte lane whose CRs to drop are `drop`.
__attribute__((target("ssse3,popcnt"))) inline __m128i lane_shuffle(unsigned drop)
{
    const unsigned lo = drop & 0xffu, hi = (drop >> 8) & 0xffu;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLane.lo[lo].at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLane.hi[hi].at + __builtin_popcount(lo)));
    return _mm_min_epu8(a, b);
}

// 32 bytes a step: one mask for the step, one shuffle within each lane and
// a 16-byte store per lane, with no branch on what the step holds (a file
// with CR LF line ends has a CR every few bytes, and a test per chunk of
// whether it holds one is mispredicted often).
__attribute__((target("avx2,popcnt"))) size_t compact_chunks_avx2(char* p, size_t n, size_t in, size_t& out_ref)
{
    size_t out = out_ref;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    for (; in + 33 <= n; in += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + in));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + in + 1));
        const uint32_t drop =
            uint32_t(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, cr), _mm256_cmpeq_epi8(next, lf))));
        const __m256i packed =
            _mm256_shuffle_epi8(x, _mm256_set_m128i(lane_shuffle(drop >> 16), lane_shuffle(drop & 0xffffu)));
        // Each store may write past what it keeps; the next one, at or
        // below its end, overwrites that.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + out), _mm256_castsi256_si128(packed));
        out += 16 - static_cast<size_t>(__builtin_popcount(drop & 0xffffu));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + out), _mm256_extracti128_si256(packed, 1));
        out += 16 - static_cast<size_t>(__builtin_popcount(drop >> 16));
    }
    out_ref = out;
    return in;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) size_t compact_chunks_vbmi2(char* p, size_t n,
                                                                                       size_t in, size_t& out_ref)
{
    size_t out = out_ref;
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    for (; in + 65 <= n; in += 64) {
        const __m512i x = _mm512_loadu_si512(p + in);
        const __m512i next = _mm512_loadu_si512(p + in + 1);
        const __mmask64 drop = _mm512_cmpeq_epi8_mask(x, cr) & _mm512_cmpeq_epi8_mask(next, lf);
        // The register form of the compress: storing straight from it is
        // microcoded and slow on some processors.
        _mm512_storeu_si512(p + out, _mm512_maskz_compress_epi8(~drop, x));
        out += 64 - static_cast<size_t>(__builtin_popcountll(drop));
    }
    out_ref = out;
    return in;
}

#endif

}  // namespace

namespace {

// A vector step: rewrites whole chunks from `in` on, moving `out` along;
// returns where the bytes it left start.
using Step = size_t (*)(char* p, size_t n, size_t in, size_t& out);

// The rewrite with up to two vector steps, the wider first; the bytes
// neither takes, one at a time.
size_t rewrite(char* p, size_t n, bool& trailing_cr, Step wide, Step narrow)
{
    trailing_cr = false;
    if (n == 0)
        return 0;
    // Files with LF line ends are the common case: one memchr and done.
    const void* cr = std::memchr(p, '\r', n);
    if (cr == nullptr)
        return n;
    size_t in = static_cast<size_t>(static_cast<const char*>(cr) - p);
    size_t out = in;
    if (wide != nullptr)
        in = wide(p, n, in, out);
    if (narrow != nullptr)
        in = narrow(p, n, in, out);
    for (; in + 1 < n; ++in) {
        if (p[in] == '\r' && p[in + 1] == '\n')
            continue;
        p[out++] = p[in];
    }
    if (p[n - 1] == '\r')
        trailing_cr = true;
    else
        p[out++] = p[n - 1];
    return out;
}

}  // namespace

size_t crlf_to_lf_scalar(char* p, size_t n, bool& trailing_cr) { return rewrite(p, n, trailing_cr, nullptr, nullptr); }

#if defined(__x86_64__)
size_t crlf_to_lf_ssse3(char* p, size_t n, bool& trailing_cr)
{
    return rewrite(p, n, trailing_cr, nullptr, compact_chunks);
}

size_t crlf_to_lf_avx2(char* p, size_t n, bool& trailing_cr)
{
    return rewrite(p, n, trailing_cr, compact_chunks_avx2, compact_chunks);
}

size_t crlf_to_lf_avx512_vbmi2(char* p, size_t n, bool& trailing_cr)
{
    return rewrite(p, n, trailing_cr, compact_chunks_vbmi2, compact_chunks);
}
#endif
