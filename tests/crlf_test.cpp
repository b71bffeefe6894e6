// The in-place CR LF rewrite against a plain one, on every length up to a
// few vector chunks and on strings dense in CR and LF.

#include "tests/kernel_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Tests the crlf_to_lf kernels, which rewrite a buffer in place, return the length kept and report
// a final CR through a flag. The byte-by-byte rewrite here gives the expected result for random
// strings run through each kernel row, and a table of fixed cases goes through the kernel that
// kernels() supplies.
std::string plain(const std::string& s, bool& trailing_cr)
{
    std::string r;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (!(s[i] == '\r' && s[i + 1] == '\n'))
            r += s[i];
    // The last byte has no successor to test, so the loop stops before it; a final CR is reported,
    // not kept.
    trailing_cr = !s.empty() && s.back() == '\r';
    if (!s.empty() && !trailing_cr)
        r += s.back();
    return r;
}

class CrLf : public ::testing::TestWithParam<Kernels> {};

TEST_P(CrLf, MatchesAPlainRewrite)
{
    if (!GetParam().runs())
        GTEST_SKIP() << "this processor does not run the kernel";
    std::mt19937 rng(7);
    // CR is listed twice to make CR LF pairs and runs of CRs frequent.
    const char alphabet[] = {'\r', '\n', '\r', 'a', '\0'};
    for (size_t n = 0; n < 300; ++n) {
        for (int round = 0; round < 50; ++round) {
            std::string s(n, 'x');
            for (char& c : s)
                c = alphabet[rng() % sizeof alphabet];
            // The flags start out different, so a kernel that never sets got_cr fails on strings
            // without a final CR.
            bool want_cr = false, got_cr = true;
            const std::string want = plain(s, want_cr);
            std::string buf = s;
            const size_t kept = GetParam().crlf_to_lf(buf.data(), buf.size(), got_cr);
            ASSERT_EQ(buf.substr(0, kept), want) << "length " << n;
            ASSERT_EQ(got_cr, want_cr) << "length " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CrLf, ::testing::ValuesIn(rows_of_each_build(&Kernels::crlf_to_lf)), level_name);

TEST(CrLfBest, KeepsLoneCrAndHoldsTrailingCr)
{
    // Only the CR touching the LF goes: 40 CRs and an LF become 39 and an LF.
    struct Case {
        std::string in, out;
        bool trailing_cr;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", false},
        {"a\rb", "a\rb", false},
        {"a\r\r\n", "a\r\n", false},
        {"a\r", "a", true},
        {"\r", "", true},
        {std::string(40, '\r') + "\n", std::string(39, '\r') + "\n", false},
        {std::string(200, '\r') + "\n", std::string(199, '\r') + "\n", false},
    };
    for (const Case& c : cases) {
        std::string buf = c.in;
        bool cr = !c.trailing_cr;
        const size_t kept = kernels().crlf_to_lf(buf.data(), buf.size(), cr);
        EXPECT_EQ(buf.substr(0, kept), c.out);
        EXPECT_EQ(cr, c.trailing_cr);
    }
}

}  // namespace
