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

}  // namespace
