// Every build of the block scan against a plain byte loop, on windows whose
// lines, differences, long lines and CRs fall at every offset of a block.

#include "src/cpu.h"
#include "src/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using ScanFn = EqualLines (*)(const char*, const char*, size_t, size_t, uint64_t);

// The rules, one byte at a time: equal lines of at most 99 characters, each
// ended by LF, with no CR at or after `clean`; a line of 100 ends the run.
EqualLines plain(const std::string& a, const std::string& b, size_t clean, uint64_t max_lines)
{
    size_t lines = 0, start = 0;
    for (size_t i = 0; i < a.size() && a[i] == b[i]; ++i) {
        if ((a[i] == '\r' && i >= clean) || i - start > 99)
            break;
        if (a[i] == '\n') {
            start = i + 1;
            if (++lines == max_lines)
                break;
        }
    }
    return {lines, start, 0, false};
}

struct Build {
    const char* name;
    ScanFn fn;
    bool runs;
};

class LineScan : public ::testing::TestWithParam<Build> {};

void PrintTo(const Build& build, std::ostream* os) { *os << build.name; }

TEST_P(LineScan, SkipsTheLinesAPlainLoopSkips)
{
    if (!GetParam().runs)
        GTEST_SKIP() << "this processor does not run this build";
    std::mt19937 rng(11);
    auto below = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 20000; ++round) {
        // Lines of mostly short lengths, some near the bound.
        std::string a;
        const size_t target = 1 + below(600);
        while (a.size() < target) {
            const size_t len = below(4) == 0 ? 95 + below(8) : below(20);
            a += std::string(len, static_cast<char>('a' + below(3))) + "\n";
        }
        for (int k = static_cast<int>(below(3)); k > 0; --k)
            a[below(a.size())] = "\r\r\n\0"[below(4)];
        std::string b = a;
        if (below(2))
            b[below(b.size())] ^= 1;
        const size_t clean = below(3) == 0 ? a.size() : below(a.size() + 1);
        const uint64_t max_lines = below(4) == 0 ? 1 + below(10) : UINT64_MAX;
        const EqualLines want = plain(a, b, clean, max_lines);
        const EqualLines got = GetParam().fn(a.data(), b.data(), a.size(), clean, max_lines);
        ASSERT_EQ(got.lines, want.lines) << "round " << round;
        ASSERT_EQ(got.bytes, want.bytes) << "round " << round;
    }
}

std::vector<Build> builds()
{
    std::vector<Build> v = {{"best", equal_lines, true}, {"portable", equal_lines_portable, true}};
#if defined(__x86_64__)
    v.push_back({"sse2", equal_lines_sse2, true});
    v.push_back({"avx2", equal_lines_avx2, cpu::has_avx2_popcnt()});
#endif
    return v;
}

INSTANTIATE_TEST_SUITE_P(Builds, LineScan, ::testing::ValuesIn(builds()),
                         [](const auto& build) { return std::string(build.param.name); });

using RunFn = size_t (*)(const char*, size_t);

struct RunBuild {
    const char* name;
    RunFn fn;
    bool runs;
};

class LeadingLfs : public ::testing::TestWithParam<RunBuild> {};

void PrintTo(const RunBuild& build, std::ostream* os) { *os << build.name; }

// Runs of LF of every length up to a few vector steps, ended by a byte that
// is not LF (CR, NUL, a byte that differs from LF in one bit) or by the end.
TEST_P(LeadingLfs, FindsTheFirstByteAPlainLoopFinds)
{
    if (!GetParam().runs)
        GTEST_SKIP() << "this processor does not run this build";
    std::mt19937 rng(5);
    const std::string stops("\r\0\x0b\x8a a", 6);
    for (size_t run = 0; run < 300; ++run) {
        for (int round = 0; round < 20; ++round) {
            std::string s(run, '\n');
            if (round % 4 != 0)
                s += stops[rng() % stops.size()];
            for (size_t tail = rng() % 80; tail > 0; --tail)
                s += rng() % 2 ? '\n' : stops[rng() % stops.size()];
            // Cut anywhere, so that the end of the bytes given can fall in
            // the run, on its stop, or after it.
            const size_t n = rng() % 3 == 0 ? rng() % (s.size() + 1) : s.size();
            size_t want = 0;
            while (want < n && s[want] == '\n')
                ++want;
            // Past the end, bytes that would stop it too late.
            std::string padded = s.substr(0, n) + std::string(64, '\n');
            ASSERT_EQ(GetParam().fn(padded.data(), n), want) << "run " << run << ", length " << n;
        }
    }
}

std::vector<RunBuild> run_builds()
{
    std::vector<RunBuild> v = {{"best", leading_lfs, true}, {"portable", leading_lfs_portable, true}};
#if defined(__x86_64__)
    v.push_back({"sse2", leading_lfs_sse2, true});
    v.push_back({"avx2", leading_lfs_avx2, cpu::has_avx2_popcnt()});
#endif
    return v;
}

INSTANTIATE_TEST_SUITE_P(Builds, LeadingLfs, ::testing::ValuesIn(run_builds()),
                         [](const auto& build) { return std::string(build.param.name); });

}  // namespace
