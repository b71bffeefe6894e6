#include "adapter.h"

#include "checker_version.h"

#include <cstring>

Judged judged(Verdict verdict)
{
    switch (verdict) {
    case Verdict::correct:
        return Judged::accepted;
    case Verdict::wrong:
        return Judged::wrong;
    case Verdict::output_short:
    case Verdict::no_output:
        return Judged::presentation;
    case Verdict::invalid_input:
    case Verdict::no_reference:
    case Verdict::checker_fault:
        return Judged::judge_fault;
    }
    // Reached only by a value outside the cases above; it counts as a judge fault, so an
    // unexpected verdict can never score as accepted or wrong.
    return Judged::judge_fault;
}

Outcome grade_paths(const TestPaths& paths, TextModeStream& in, TextModeStream& out, TextModeStream& ok,
                    Reference reference, OutputFile output)
{
    // The order of the legacy checker, so that a descriptor limit meets the
    // same file in every protocol.
    in.open(paths.input, kInputFile.links);
    out.open(paths.output, kOutputFile.links);
    ok.open(paths.reference, kReferenceFile.links);
    RunRules rules;
    rules.test_first = true;
    rules.reference_always = reference == Reference::always;
    rules.output_copied_by_grader = output == OutputFile::copied_by_grader;
    // Compares the spelling of the paths, not the files: "a.ok" and "./a.ok" count as different
    // names here.
    rules.output_named_as_reference = std::strcmp(paths.output, paths.reference) == 0;
    return run_verdict(in, out, ok, rules);
}

Outcome grade_standard_input(const TestPaths& paths, TextModeStream& in, TextModeStream& out, TextModeStream& ok)
{
    in.open(paths.input, kInputFile.links);
    out.open_standard_input();
    ok.open(paths.reference, kReferenceFile.links);
    // Rules not set here keep the defaults of RunRules.
    RunRules rules;
    rules.test_first = true;
    rules.output_from_grader = true;
    return run_verdict(in, out, ok, rules);
}

std::string judge_fault_text(const Outcome& outcome, const TestPaths& paths)
{
    switch (outcome.verdict) {
    case Verdict::invalid_input:
        return std::string("judge fault: the input ") + paths.input +
               " is missing or does not begin with two 32-bit integers";
    case Verdict::no_reference:
        return std::string("judge fault: the reference ") + paths.reference + " is missing or cannot be read";
    default: {
        // Declared outside the loop because the parts may point into it while they are being
        // joined.
        char cause[256];
        std::string line;
        for (const char* part : fault_text(outcome, path_of(paths, outcome.fault_on), cause).part)
            line += part;
        return line;
    }
    }
}

namespace {
// The program's name in the build (its usage lines begin with it), and the
// name it was called by.
std::string g_build_name;
std::string g_called_name;

// The name the program was called by: argv[0]'s base name, without ".exe",
// so that an installed copy (quillbridge-checker-cms) names itself in its
// version and usage lines; `name`, its name in the build, where argv[0] has
// none.
void name_program(int argc, char** argv, const char* name)
{
    g_build_name = g_called_name = name;
    if (argc < 1 || argv[0] == nullptr)
        return;
    std::string called = argv[0];
    const size_t slash = called.find_last_of("/\\");
    if (slash != std::string::npos)
        called.erase(0, slash + 1);
    // Where a four-character suffix would start: "checker-lemon.exe" has 17 characters, so dot is
    // 13 and the erase leaves "checker-lemon". A name that is only ".exe" gives 0 and is kept
    // whole.
    const size_t dot = called.size() >= 4 ? called.size() - 4 : 0;
    if (dot > 0 && (called.compare(dot, 4, ".exe") == 0 || called.compare(dot, 4, ".EXE") == 0))
        called.erase(dot);
    // A path ending in a slash leaves nothing, and the build name set above stays.
    if (!called.empty())
        g_called_name = called;
}

const std::string& program_name() { return g_called_name; }

// A usage line (or text) that begins with the build name, with the name the
// program was called by in its place.
std::string called_usage(const char* usage)
{
    const size_t n = g_build_name.size();
    // With build name "checker-lemon" and called name "judge", "checker-lemon INPUT" becomes
    // "judge INPUT"; text with another beginning is returned unchanged.
    if (n > 0 && std::strncmp(usage, g_build_name.c_str(), n) == 0)
        return g_called_name + (usage + n);
    return usage;
}

// A sole `--version` argument.
bool version_requested(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], "--version") == 0; }

// "NAME quillbridge-checker VERSION" and a line end on standard output; the
// exit status: 0, or 1 if it could not be written.
int print_version(const char* name)
{
    return write_out(std::string(name) + " quillbridge-checker " CHECKER_VERSION "\n") ? 0 : 1;
}

// A sole `--help` argument.
bool help_requested(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], "--help") == 0; }

// "usage: ", the line and then `more` (lines with their line ends, if any)
// on standard output; the exit status: 0, or 1 if it failed.
int print_usage(const char* line, const char* more)
{
    // A null `more` becomes "", since appending a null pointer to a std::string is undefined.
    return write_out("usage: " + called_usage(line) + "\n" + (more ? more : "")) ? 0 : 1;
}

}  // namespace

Answered start_adapter(int& argc, char**& argv, const char* name, const char* usage, const char* help)
{
    // Comes first because it may replace argc and argv, which everything below reads.
    platform::utf8_arguments(argc, argv);
    platform::keep_failed_writes_as_errors();
    // Must precede the two requests below, whose answers print the recorded name.
    name_program(argc, argv, name);
    if (version_requested(argc, argv))
        return {true, print_version(program_name().c_str())};
    if (help_requested(argc, argv))
        return {true, print_usage(usage, help)};
    return {false, 0};
}

bool write_out(const std::string& text) { return platform::write_stdout(text.data(), text.size()); }

bool write_err(const std::string& text) { return platform::write_stderr(text.data(), text.size()); }

void write_usage(const char* line) { write_err("usage: " + called_usage(line) + "\n"); }

bool write_small_file(const std::string& path, const std::string& bytes, std::string& why)
{
    // Cutting is not a failure: of 5000 bytes the first 4096 are written, and the result can still
    // be true.
    const size_t n = bytes.size() < kMaxFeedback ? bytes.size() : kMaxFeedback;
    platform::Error error = 0;
    if (platform::write_regular_file(path.c_str(), bytes.data(), n, error))
        return true;
    char cause[256];
    why = platform::describe(error, cause, sizeof cause);
    return false;
}

std::string cannot_write_text(const std::string& path, const std::string& why)
{
    return "judge fault: cannot write " + path + ": " + why;
}

std::string path_in(const std::string& dir, const char* name)
{
    // The empty test must come first, as back() on an empty string is undefined. "out" and "out/"
    // both give "out/score" for "score".
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}
