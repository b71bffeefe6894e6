/*
 * Turns a comparison's outcome into text: a short sentence naming the line that decided, or a
 * longer form that begins with that sentence and adds both lines. Both choose by verdict and
 * return an empty string for the verdicts they don't handle. The stream's end-of-file state picks
 * the wording for short output.
 */
#include "explain.h"

#include <cstdio>

namespace {

// Characters shown on each side of the first difference.
constexpr size_t kContext = 30;

std::string escaped(const char* p, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i) {
        // Unsigned, because a negative char would widen and print as \xffffffe9 instead of \xe9.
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
    // Tested first because size_t would wrap below zero. With at 45 and len 100 the window is [15,
    // 75), with dots on both sides.
    const size_t from = at > kContext ? at - kContext : 0;
    const size_t to = at + kContext < len ? at + kContext : len;
    return (from > 0 ? "..." : "") + ("\"" + escaped(p, from, to) + "\"") + (to < len ? "..." : "");
}

// First position at which the lines, compared as C strings, differ.
size_t first_difference(const Outcome& o)
{
    // A shorter output needs no test of its own: its NUL differs from the reference's character
    // and ends the loop.
    size_t i = 0;
    while (o.ref[i] != '\0' && o.ref[i] == o.out[i])
        ++i;
    return i;
}

// The bounded read stopped at 99 characters with more of the line to come.
bool output_line_too_long(const Outcome& o, const TextModeStream& out)
{
    return o.out_len == TextModeStream::kMaxLine && !out.eof();
}

}  // namespace

std::string deciding_line(const Outcome& o, const TextModeStream& out)
{
    const long long line = static_cast<long long>(o.line);
    char text[160];
    switch (o.verdict) {
    case Verdict::wrong:
        // Counted from one: abc against abd differs at index 2, reported as character 3.
        std::snprintf(text, sizeof text, "line %lld differs at character %zu", line, first_difference(o) + 1);
        return text;
    case Verdict::output_short:
        if (output_line_too_long(o, out))
            std::snprintf(text, sizeof text, "line %lld: the output line has 100 characters or more", line);
        else
            std::snprintf(text, sizeof text, "line %lld: the output has no such line", line);
        return text;
    default:
        return "";
    }
}

std::string explanation(const Outcome& o, const TextModeStream& out)
{
    switch (o.verdict) {
    case Verdict::wrong: {
        // Both lines are cut around this one index and are equal before it, so the difference
        // prints in the same column.
        const size_t at = first_difference(o);
        return deciding_line(o, out) + "\n  reference: " + shown(o.ref, o.ref_len, at) + "\n  output:    " +
               shown(o.out, o.out_len, at) + "\n";
    }
    case Verdict::output_short:
        return deciding_line(o, out) + (output_line_too_long(o, out) ? " (its first 99 are shown)" : "") +
               "\n  reference: " + shown(o.ref, o.ref_len, 0) + "\n  output:    " +
               (o.out_len ? shown(o.out, o.out_len, 0) : "(none)") + "\n";
    default:
        return "";
    }
}
