// The built checker against the independent model, on generated tests.
// QUILLBRIDGE_SEED picks another seed; QUILLBRIDGE_CASES another number of
// small cases. A disagreement prints the seed and case, and the files.

#include "harness.h"
#include "model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::File;

uint64_t env_number(const char* name, uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

class Generator {
public:
    explicit Generator(uint64_t seed) : rng_(seed) {}

    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

    // Bytes of a line: mostly letters, rich in the characters that matter.
    char line_char()
    {
        static const std::string rich = std::string("ab \t\r\r\0\x1a\xff", 9);
        return chance(70) ? static_cast<char>('a' + below(3)) : rich[below(rich.size())];
    }
    size_t line_length()
    {
        static const std::vector<size_t> lengths = {0, 0, 1, 2, 3, 5, 8, 97, 98, 99, 99, 100, 101};
        return chance(80) ? pick(lengths) : below(120);
    }
    std::string line()
    {
        std::string s;
        for (size_t n = line_length(); n > 0; --n)
            s += line_char();
        return s;
    }
    const char* eol() { return chance(70) ? "\n" : "\r\n"; }

    std::vector<std::string> lines(size_t n)
    {
        std::vector<std::string> v;
        for (size_t i = 0; i < n; ++i)
            v.push_back(line());
        return v;
    }
    std::string join(const std::vector<std::string>& lines, bool final_eol)
    {
        std::string s;
        for (size_t i = 0; i < lines.size(); ++i)
            s += lines[i] + (i + 1 < lines.size() || final_eol ? eol() : "");
        return s;
    }

    // The output: mostly the reference's lines with small changes.
    std::vector<std::string> mutate(std::vector<std::string> v)
    {
        switch (below(6)) {
        case 0:  // the same lines
            break;
        case 1:  // one byte changed, added or removed
            if (!v.empty()) {
                std::string& l = v[below(v.size())];
                const size_t at = below(l.size() + 1);
                if (chance(50) && at < l.size())
                    l.erase(at, 1);
                else if (chance(50) && at < l.size())
                    l[at] = line_char();
                else
                    l.insert(at, 1, line_char());
            }
            break;
        case 2:  // cut short
            v.resize(below(v.size() + 1));
            break;
        case 3:  // longer
            for (size_t n = below(3) + 1; n > 0; --n)
                v.push_back(line());
            break;
        case 4:  // an unrelated output
            v = lines(below(6));
            break;
        case 5:  // a trailing blank
            if (!v.empty())
                v[below(v.size())] += ' ';
            break;
        }
        return v;
    }

    std::string input(size_t reference_lines)
    {
        static const std::vector<std::string> edges = {"2147483647", "2147483648", "-2147483648",
                                                       "-2147483649", "4294967296", "0", "-0", "+0",
                                                       "-1", "00000000002147483647", "", "-", "+", "x"};
        std::string first = chance(90) ? std::to_string(below(100)) : pick(edges);
        std::string count;
        if (chance(85))
            count = std::to_string(static_cast<int64_t>(reference_lines) + static_cast<int64_t>(below(5)) - 2);
        else
            count = pick(edges);
        const char* blanks[] = {" ", "\n", "\r\n", "\t", "  \v\f", "\r"};
        std::string s = chance(20) ? blanks[below(6)] : "";
        s += first + blanks[below(6)] + count;
        if (chance(70))
            s += chance(50) ? "\n" : " 5 6\n";
        return s;
    }

private:
    std::mt19937_64 rng_;
};

struct Case {
    model::Files files;
    std::string label;
};

File as_file(const model::MaybeFile& f) { return f ? File::of(*f) : File::none(); }

// Returns the model's verdict, so that callers can see what they covered.
std::string expect_agreement(const Case& c)
{
    harness::TempDir dir;
    harness::lay_out(dir.path(), {as_file(c.files.in), as_file(c.files.out), as_file(c.files.ok)});
    const harness::Result r = harness::run(CHECKER_PATH, dir.path());
    const std::string want = model::verdict(c.files);
    if (r.out == want && r.status == 0 && r.err.empty())
        return want;
    ADD_FAILURE() << c.label << "\n"
                  << "  in:  " << harness::describe(as_file(c.files.in)) << "\n"
                  << "  out: " << harness::describe(as_file(c.files.out)) << "\n"
                  << "  ok:  " << harness::describe(as_file(c.files.ok)) << "\n"
                  << "  checker: \"" << harness::escape(r.out) << "\" status " << r.status << " stderr \""
                  << harness::escape(r.err) << "\"\n"
                  << "  model:   \"" << harness::escape(want) << "\"";
    return want;
}

// A generator that stopped reaching a verdict would test nothing there.
void expect_reached(const std::set<std::string>& seen, const std::vector<std::string>& verdicts)
{
    for (const auto& v : verdicts)
        EXPECT_TRUE(seen.count(v)) << "no generated test got \"" << v << "\"";
}

TEST(Differential, SmallGeneratedTests)
{
    const uint64_t seed = env_number("QUILLBRIDGE_SEED", 20261220);
    const uint64_t cases = env_number("QUILLBRIDGE_CASES", 1500);
    Generator g(seed);
    std::set<std::string> seen;
    for (uint64_t i = 0; i < cases && !HasFailure(); ++i) {
        const std::vector<std::string> ref = g.lines(g.below(7));
        const std::vector<std::string> got = g.mutate(ref);
        Case c;
        c.label = "seed " + std::to_string(seed) + ", small case " + std::to_string(i);
        c.files.ok = g.join(ref, g.chance(75));
        c.files.out = g.join(got, g.chance(75));
        c.files.in = g.input(ref.size());
        if (g.chance(4))
            c.files.out.reset();
        if (g.chance(5))
            c.files.ok.reset();
        if (g.chance(3))
            c.files.in.reset();
        seen.insert(expect_agreement(c));
    }
    expect_reached(seen, {"10 Corect!!!", "0 Gresit!", "0 Fisier de iesire vid!", "0 Nu exista fisier de iesire!",
                          "0 Fisier de intrare invalid!", "0 Nu exista fisier de referinta!"});
}

// Offsets of the file at which the reader's read(2) calls end: the first
// read takes 4096 bytes and each next one twice as many, up to 128 KiB.
std::vector<size_t> read_edges(size_t up_to)
{
    std::vector<size_t> edges;
    size_t at = 0;
    for (size_t n = 4096; at + n <= up_to; n = n < 131072 ? n * 2 : n)
        edges.push_back(at += n);
    return edges;
}

// Large files whose line ends, CR LF pairs and lone CRs fall on and around
// every edge of the reader's reads. The lines are laid out so that, in the
// file being aimed, a line ends `shift` bytes after each edge.
TEST(Differential, LinesAcrossReadEdges)
{
    const uint64_t seed = env_number("QUILLBRIDGE_SEED", 20261220);
    Generator g(seed ^ 0x9e3779b97f4a7c15ULL);
    const std::vector<size_t> edges = read_edges(700 * 1024);
    std::set<std::string> seen;
    for (int i = 0; i < 40 && !HasFailure(); ++i) {
        const int shift = static_cast<int>(g.below(5)) - 2;
        const bool aim_output = g.chance(50);
        const bool crlf_aimed = g.chance(70), crlf_other = g.chance(30);
        const char* eol_aimed = crlf_aimed ? "\r\n" : "\n";
        std::vector<std::string> lines;
        size_t size = 0;
        for (const size_t edge : edges) {
            const size_t target = static_cast<size_t>(static_cast<int64_t>(edge) + shift);
            // Ordinary lines up to a little before the edge, then the one line
            // whose terminator starts exactly at `target`.
            while (target - size > 99) {
                std::string l(10 + g.below(89), 'a');
                for (char& ch : l)
                    if (g.chance(3))
                        ch = g.chance(50) ? '\r' : 'b';
                if (l.back() == '\r')
                    l.back() = 'c';
                size += l.size() + (crlf_aimed ? 2 : 1);
                lines.push_back(std::move(l));
            }
            std::string last(target - size, 'e');
            if (g.chance(30) && !last.empty())
                last[last.size() - 1 - g.below(std::min<size_t>(last.size(), 3))] = '\r';
            if (!last.empty() && last.back() == '\r' && g.chance(50))
                last.back() = 'f';
            size += last.size() + (crlf_aimed ? 2 : 1);
            lines.push_back(std::move(last));
        }
        std::vector<std::string> other = lines;
        const int change = static_cast<int>(g.below(4));
        if (change > 0) {
            // Spoil one line near the last edge: a byte, a long line, an end.
            std::string& l = other[other.size() - 1 - g.below(3)];
            if (change == 1)
                l.push_back('!');
            else if (change == 2)
                l.append(100, 'a');
            else
                other.resize(other.size() - 2);
        }
        auto serialise = [](const std::vector<std::string>& v, const char* eol) {
            std::string s;
            for (const auto& l : v)
                s += l + eol;
            return s;
        };
        Case c;
        c.label = "seed " + std::to_string(seed) + ", edge case " + std::to_string(i) + ", shift " +
                  std::to_string(shift) + (aim_output ? ", aimed at the output" : ", aimed at the reference");
        const std::string aimed = serialise(lines, eol_aimed);
        const std::string spoilt = serialise(other, crlf_other ? "\r\n" : "\n");
        c.files.out = aim_output ? aimed : spoilt;
        c.files.ok = aim_output ? spoilt : aimed;
        c.files.in = "7 " + std::to_string(lines.size() - g.below(2)) + "\n";
        seen.insert(expect_agreement(c));
    }
    expect_reached(seen, {"10 Corect!!!", "0 Gresit!", "0 Fisier de iesire vid!"});
}

// A reference that ends (at its end, or at a line of 100 characters) long
// before the count, and an output that goes on with long runs of empty
// lines, LF or CR LF, across the reader's read edges, then meets what ends
// the run: a lone CR, a NUL, a character, a long line, its own end.
TEST(Differential, EmptyLinesAfterTheReferenceEnds)
{
    const uint64_t seed = env_number("QUILLBRIDGE_SEED", 20261220);
    Generator g(seed ^ 0x51ed270b27a9c6d3ULL);
    const std::vector<size_t> edges = read_edges(600 * 1024);
    std::set<std::string> seen;
    for (int i = 0; i < 48 && !HasFailure(); ++i) {
        std::vector<std::string> ref = g.lines(g.below(4));
        if (g.chance(25))
            ref.push_back(std::string(100 + g.below(3), 'r'));
        std::string ok = g.join(ref, g.chance(70));
        // The output agrees with what the reference gives: a line of 100
        // characters or more by its first 99, after which it has ended.
        std::vector<std::string> agreed = ref;
        for (std::string& l : agreed)
            l.resize(std::min<size_t>(l.size(), 99));
        std::string out = g.join(agreed, true);
        // The run: mostly one kind of line end, sometimes mixed, up to an
        // edge of the reads (give or take a few bytes), or to a random end.
        const size_t crlf_percent = g.pick(std::vector<size_t>{0, 100, 50, 2});
        const size_t target = g.chance(70) ? g.pick(edges) + g.below(7) - 3 : g.below(600 * 1024);
        size_t lines = ref.size();
        while (out.size() < target) {
            out += g.chance(static_cast<unsigned>(crlf_percent)) ? "\r\n" : "\n";
            ++lines;
        }
        static const std::vector<std::string> enders = {"\r", "\r\r\n", "\0", std::string("\0x\n", 3),
                                                        "x\n", std::string(100, '\0') + "\n", "", "\r\n"};
        const std::string& ender = g.pick(enders);
        out += ender;
        if (g.chance(50))
            out += "\n\n";
        const int64_t slack = static_cast<int64_t>(g.below(4)) - 1;
        Case c;
        c.label = "seed " + std::to_string(seed) + ", ended-reference case " + std::to_string(i) + ", " +
                  std::to_string(lines) + " lines then \"" + harness::escape(ender) + "\"";
        c.files.in = "3 " + std::to_string(static_cast<int64_t>(lines) + slack) + "\n";
        c.files.out = out;
        c.files.ok = ok;
        seen.insert(expect_agreement(c));
    }
    expect_reached(seen, {"10 Corect!!!", "0 Gresit!", "0 Fisier de iesire vid!"});
}

}  // namespace
