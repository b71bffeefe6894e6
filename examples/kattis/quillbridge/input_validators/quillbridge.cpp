// The input validator: exit 42 when standard input is a test input of the
// problem, 43 (the reason on standard error) when it is not.
//
//   n q                1 <= n <= 1000, 0 <= q <= 1000
//   w1 w2 ... wn       words of 1 to 20 letters a-z, one space apart
//   l r   (q lines)    1 <= l <= r <= n, and the words l to r, one space
//                      apart, are at most 99 characters long
//
// Every line ends with LF or CR LF, and nothing follows the last one.
// Numbers are plain decimal: no sign, no leading zero.
// The 99 characters are the checker's bound on an answer line: a longer
// one could not be judged.
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string text;  // all of standard input
size_t at = 0;

[[noreturn]] void invalid(const std::string& why)
{
    std::cerr << "byte " << at << ": " << why << "\n";
    std::exit(43);
}

bool next_is(char c) { return at < text.size() && text[at] == c; }
bool digit_next() { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

void expect_space()
{
    if (!next_is(' '))
        invalid("expected one space");
    ++at;
}

void expect_line_end()
{
    if (next_is('\r'))
        ++at;
    if (!next_is('\n'))
        invalid("expected the end of the line");
    ++at;
}

long number(long lo, long hi, const char* what)
{
    if (!digit_next())
        invalid(std::string("expected ") + what);
    if (next_is('0') && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9')
        invalid(std::string(what) + " has a leading zero");
    long value = 0;
    while (digit_next()) {
        value = value * 10 + (text[at++] - '0');
        if (value > hi)
            invalid(std::string(what) + " is above " + std::to_string(hi));
    }
    if (value < lo)
        invalid(std::string(what) + " is below " + std::to_string(lo));
    return value;
}

size_t word()
{
    const size_t start = at;
    while (at < text.size() && text[at] >= 'a' && text[at] <= 'z')
        ++at;
    const size_t length = at - start;
    if (length < 1 || length > 20)
        invalid("expected a word of 1 to 20 letters a-z");
    return length;
}

}  // namespace

int main()
{
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    const long n = number(1, 1000, "n");
    expect_space();
    const long q = number(0, 1000, "q");
    expect_line_end();

    // ends[i]: where word i+1 ends, counted on the line of words.
    std::vector<size_t> ends;
    for (long i = 0; i < n; ++i) {
        if (i > 0)
            expect_space();
        const size_t length = word();
        ends.push_back((ends.empty() ? 0 : ends.back() + 1) + length);
    }
    expect_line_end();

    for (long i = 0; i < q; ++i) {
        const long l = number(1, n, "l");
        expect_space();
        const long r = number(l, n, "r");
        expect_line_end();
        const size_t begin = l == 1 ? 0 : ends[static_cast<size_t>(l - 2)] + 1;
        if (ends[static_cast<size_t>(r - 1)] - begin > 99)
            invalid("the words l to r are more than 99 characters long");
    }
    if (at != text.size())
        invalid("expected the end of the input");
    return 42;
}
