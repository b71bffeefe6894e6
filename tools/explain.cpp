// checker-explain: run in a test's directory, it grades the test exactly as
// `checker` does (the same streams, the same verdict run) and prints the
// verdict on its first line. Where a line decided the verdict, it then shows
// that line's number and both lines as read, escaped and cut around the
// first difference, for organisers answering a contestant's question.

#include "src/text_stream.h"
#include "src/verdict.h"

#include <cstdio>
#include <string>

namespace {

// Characters shown on each side of the first difference.
constexpr size_t kContext = 30;

std::string escaped(const char* p, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        char hex[8];
        switch (c) {
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        case '\0': s += "\\0"; break;
        case '\\': s += "\\\\"; break;
        case '"': s += "\\\""; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                s += hex;
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    return s;
}

// The line as read, between quotes, cut to the window around `at`.
std::string shown(const char* p, size_t len, size_t at)
{
    const size_t from = at > kContext ? at - kContext : 0;
    const size_t to = at + kContext < len ? at + kContext : len;
    return (from > 0 ? "..." : "") + ("\"" + escaped(p, from, to) + "\"") + (to < len ? "..." : "");
}

// First position at which the lines, compared as C strings, differ.
size_t first_difference(const Outcome& o)
{
    size_t i = 0;
    while (o.ref[i] != '\0' && o.ref[i] == o.out[i])
        ++i;
    return i;
}

std::string detail(const Outcome& o, const TextModeStream& out)
{
    const long long line = static_cast<long long>(o.line);
    char head[160];
    switch (o.verdict) {
    case Verdict::wrong: {
        const size_t at = first_difference(o);
        std::snprintf(head, sizeof head, "line %lld differs at character %zu\n", line, at + 1);
        return head + ("  reference: " + shown(o.ref, o.ref_len, at)) + "\n  output:    " +
               shown(o.out, o.out_len, at) + "\n";
    }
    case Verdict::output_short:
        if (o.out_len == TextModeStream::kMaxLine && !out.eof())
            std::snprintf(head, sizeof head,
                          "line %lld: the output line has 100 characters or more (its first 99 are shown)\n", line);
        else
            std::snprintf(head, sizeof head, "line %lld: the output has no such line\n", line);
        return head + ("  reference: " + shown(o.ref, o.ref_len, 0)) + "\n  output:    " +
               (o.out_len ? shown(o.out, o.out_len, 0) : "(none)") + "\n";
    default:
        return "";
    }
}

}  // namespace

int main()
{
    TextModeStream in(kInputFile.name, kInputFile.links);
    TextModeStream out(kOutputFile.name, kOutputFile.links);
    TextModeStream ok(kReferenceFile.name, kReferenceFile.links);
    const Outcome o = run_verdict(in, out, ok);
    // As the checker: no verdict, and the cause for the judges.
    if (o.verdict == Verdict::checker_fault) {
        write_fault(o, test_file_name(o.fault_on));
        return 1;
    }
    const std::string text = std::string(verdict_text(o.verdict)) + "\n" + detail(o, out);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
