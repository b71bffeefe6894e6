#include "verdict.h"

#include "line_scan.h"

#include <cstring>

const TestPaths kTestPaths = {kInputFile.name, kOutputFile.name, kReferenceFile.name};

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
    case Verdict::checker_fault:
        return "";
    }
    return "0 Gresit!";
}

const char* verdict_points(Verdict verdict, char (&buf)[4])
{
    const char* text = verdict_text(verdict);
    size_t n = 0;
    while (n + 1 < sizeof buf && text[n] != '\0' && text[n] != ' ') {
        buf[n] = text[n];
        ++n;
    }
    buf[n] = '\0';
    return buf;
}

const char* verdict_message(Verdict verdict)
{
    const char* text = verdict_text(verdict);
    const char* space = std::strchr(text, ' ');
    return space ? space + 1 : text;
}

static Outcome decided(Outcome& o, Verdict verdict)
{
    o.verdict = verdict;
    return o;
}

static Outcome faulted(Outcome& o, Role role, platform::Error fault)
{
    o.fault_on = role;
    o.fault = fault;
    return decided(o, Verdict::checker_fault);
}

static Outcome faulted(Outcome& o, Role role, const TextModeStream& stream)
{
    return faulted(o, role, stream.fault());
}

Outcome run_verdict(TextModeStream& in, TextModeStream& out, TextModeStream& ok, const RunRules& rules)
{
    Outcome o;
    // A file that could not be opened because the checker ran out of
    // descriptors or memory may well be there: no verdict on it is true.
    if (out.faulted())
        return faulted(o, Role::output, out);
    if (rules.output_copied_by_grader && out.denied())
        return faulted(o, Role::output, out.denied());
    // The contestant's program writes the output file; one that is the
    // reference itself (a hard link) is not an output of its own.
    const bool no_output =
        out.fail() || (!rules.output_from_grader && !rules.output_named_as_reference && out.same_file(ok));
    if (no_output && !rules.test_first)
        return decided(o, Verdict::no_output);

    int32_t unused, count;
    if (!in.read_int(unused) || !in.read_int(count))
        return in.faulted() ? faulted(o, Role::input, in) : decided(o, Verdict::invalid_input);
    if ((count > 0 || rules.reference_always) && !ok.is_open())
        return ok.faulted() ? faulted(o, Role::reference, ok) : decided(o, Verdict::no_reference);
    if (no_output)
        return decided(o, Verdict::no_output);

    // 64-bit, so that a count of INT32_MAX ends the loop.
    for (o.line = 1; o.line <= count; ++o.line) {
        // Lines equal byte for byte go by in blocks; the first one that is
        // not, or that needs the rules below, is read one line at a time.
        o.line += static_cast<int64_t>(skip_equal_lines(out, ok, static_cast<uint64_t>(count - o.line + 1)));
        // A reference that has ended gives empty lines from there on: the
        // output's empty lines go by in blocks too.
        if (o.line <= count && !ok.good())
            o.line += static_cast<int64_t>(skip_empty_lines(out, static_cast<uint64_t>(count - o.line + 1)));
        if (o.line > count)
            break;
        o.ref_len = ok.getline(o.ref);
        // A reference that ends early gives empty lines, which stored tests
        // may rely on; one that cannot be read gives nothing to compare.
        // Neither a read error there nor on the output is about the files.
        if (ok.bad())
            return faulted(o, Role::reference, ok);
        o.out_len = out.getline(o.out);
        if (out.bad())
            return faulted(o, Role::output, out);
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
    const char* text = verdict_text(verdict);
    return platform::write_stdout(text, std::strlen(text));
}

FaultText fault_text(const Outcome& outcome, const char* name, char (&cause)[256])
{
    return {{"checker fault: cannot read ", name, ": ", platform::describe(outcome.fault, cause, sizeof cause)}};
}

bool write_fault(const Outcome& outcome, const char* name)
{
    char cause[256];
    const FaultText text = fault_text(outcome, name, cause);
    for (const char* part : text.part)
        if (!platform::write_stderr(part, std::strlen(part)))
            return false;
    return platform::write_stderr("\n", 1);
}

const char* path_of(const TestPaths& paths, Role role)
{
    switch (role) {
    case Role::input:
        return paths.input;
    case Role::output:
        return paths.output;
    case Role::reference:
        return paths.reference;
    }
    return paths.input;
}
