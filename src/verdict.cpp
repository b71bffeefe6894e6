#include "verdict.h"

#include "line_scan.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* verdict_text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::correct:
        return "10 Corect!!!";
    case Verdict::wrong:
        return "0 Gresit!";
    case Verdict::output_short:
        return "0 Fisier de iesire vid!";
    case Verdict::no_output:
        return "0 Nu exista fisier de iesire!";
    case Verdict::invalid_input:
        return "0 Fisier de intrare invalid!";
    case Verdict::no_reference:
        return "0 Nu exista fisier de referinta!";
    }
    return "0 Gresit!";
}

static Outcome decided(Outcome& o, Verdict verdict)
{
    o.verdict = verdict;
    return o;
}

Outcome run_verdict(TextModeStream& in, TextModeStream& out, TextModeStream& ok)
{
    Outcome o;
    // The contestant's program writes the output file; one that is the
    // reference itself (a hard link) is not an output of its own.
    if (out.fail() || out.same_file(ok))
        return decided(o, Verdict::no_output);

    int32_t unused, count;
    if (!in.read_int(unused) || !in.read_int(count))
        return decided(o, Verdict::invalid_input);
    if (count > 0 && !ok.is_open())
        return decided(o, Verdict::no_reference);

    // 64-bit, so that a count of INT32_MAX ends the loop.
    for (o.line = 1; o.line <= count; ++o.line) {
        // Lines equal byte for byte go by in blocks; the first one that is
        // not, or that needs the rules below, is read one line at a time.
        o.line += static_cast<int64_t>(skip_equal_lines(out, ok, static_cast<uint64_t>(count - o.line + 1)));
        if (o.line > count)
            break;
        o.ref_len = ok.getline(o.ref);
        // A reference that ends early gives empty lines, which stored tests
        // may rely on; one that cannot be read gives nothing to compare.
        if (ok.bad())
            return decided(o, Verdict::no_reference);
        o.out_len = out.getline(o.out);
        if (out.fail())
            return decided(o, Verdict::output_short);
        if (std::strcmp(o.ref, o.out) != 0)
            return decided(o, Verdict::wrong);
    }
    o.line = 0;
    return decided(o, Verdict::correct);
}

bool write_verdict(Verdict verdict)
{
    const char* p = verdict_text(verdict);
    size_t left = std::strlen(p);
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
