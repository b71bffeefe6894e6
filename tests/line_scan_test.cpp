// Every row of the kernel table's block scan and LF run against a plain
// byte loop, on windows whose lines, differences, long lines and CRs fall
// at every offset of a block.

#include "tests/kernel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The rules, a line at a time: equal lines of at most 99 characters, each
// ended by LF, none with a CR at an offset in [mixed_from, mixed_to).
EqualLines plain(const std::string& a, const std::string& b, size_t mixed_from, size_t mixed_to,
                 uint64_t max_lines)
{
    size_t lines = 0, start = 0;
    while (lines < max_lines) {
        const size_t lf = a.find('\n', start);
        if (lf == std::string::npos || lf - start > 99 || a.compare(start, lf + 1 - start, b, start, lf + 1 - start) != 0)
            break;
        bool cr = false;
        for (size_t k = std::max(start, mixed_from); k < std::min(lf, mixed_to); ++k)
            cr |= a[k] == '\r';
        if (cr)
            break;
        start = lf + 1;
        ++lines;
    }
    return {lines, start, 0, false};
}

class LineScan : public ::testing::TestWithParam<Kernels> {};

TEST_P(LineScan, SkipsTheLinesAPlainLoopSkips)
{
    if (!GetParam().runs())
        GTEST_SKIP() << "this processor does not run this build";
    std::mt19937 rng(11);
    auto below = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 20000; ++round) {
        // Lines of mostly short lengths, some near the bound, ended by LF or
        // by CR LF.
        std::string a;
        const size_t target = 1 + below(600);
        const bool crlf = below(3) == 0;
        while (a.size() < target) {
            const size_t len = below(4) == 0 ? 95 + below(8) : below(20);
            a += std::string(len, static_cast<char>('a' + below(3))) + (crlf && below(8) ? "\r\n" : "\n");
        }
        for (int k = static_cast<int>(below(3)); k > 0; --k)
            a[below(a.size())] = "\r\r\n\0"[below(4)];
        std::string b = a;
        if (below(2))
            b[below(b.size())] ^= 1;
        // The mixed bytes: none, all, or anywhere.
        size_t from = 0, to = 0;
        switch (below(4)) {
        case 0: break;
        case 1: to = a.size(); break;
        default:
            from = below(a.size() + 1);
            to = from + below(a.size() + 1 - from);
        }
        // A count to reach, one that the bytes could just hold, or none.
        const uint64_t counts[] = {1 + below(10), a.size() - below(2), 1 + below(a.size() / 8 + 1), UINT64_MAX};
        const uint64_t max_lines = counts[below(5) % 4];
        const EqualLines want = plain(a, b, from, to, max_lines);
        const EqualLines got = GetParam().equal_lines(a.data(), b.data(), a.size(), from, to, max_lines);
        ASSERT_EQ(got.lines, want.lines) << "round " << round;
        ASSERT_EQ(got.bytes, want.bytes) << "round " << round;
    }
}

class LeadingLfs : public ::testing::TestWithParam<Kernels> {};

// Runs of LF of every length up to a few vector steps, ended by a byte that
// is not LF (CR, NUL, a byte that differs from LF in one bit) or by the end.
TEST_P(LeadingLfs, FindsTheFirstByteAPlainLoopFinds)
{
    if (!GetParam().runs())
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
            ASSERT_EQ(GetParam().leading_lfs(padded.data(), n), want) << "run " << run << ", length " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LineScan, ::testing::ValuesIn(rows_of_each_build(&Kernels::equal_lines)), level_name);
INSTANTIATE_TEST_SUITE_P(Kernels, LeadingLfs, ::testing::ValuesIn(rows_of_each_build(&Kernels::leading_lfs)), level_name);

// The reader takes the most capable row this processor runs, and keeps it;
// the last row is its fallback, and runs everywhere.
TEST(KernelTable, TheReaderTakesTheFirstRowThisProcessorRuns)
{
    const KernelTable table = kernel_table();
    ASSERT_GT(table.size, 0u);
    ASSERT_TRUE(table.rows[table.size - 1].runs());
    const Kernels* first = table.end();
    for (const Kernels& row : table) {
        if (row.runs()) {
            first = &row;
            break;
        }
    }
    EXPECT_EQ(&kernels(), first) << "took " << kernels().level << ", not " << first->level;
    EXPECT_EQ(&kernels(), &kernels());
}

}  // namespace
