// checker-explain: run in a test's directory, it grades the test exactly as
// `checker` does (the same streams, the same verdict run) and prints the
// verdict on its first line. Where a line decided the verdict, it then shows
// that line's number and both lines as read, escaped and cut around the
// first difference, for organisers answering a contestant's question.

#include "src/adapter.h"
#include "src/explain.h"
#include "src/text_stream.h"
#include "src/verdict.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "checker-explain [--help | --version]\n"
    "Run in a test's directory, after the contestant's program: grades quillbridge.out\n"
    "against quillbridge.ok for the count in quillbridge.in, exactly as checker does,\n"
    "prints the verdict on the first line and, where a line decided it, that line's\n"
    "number and both lines as read (escaped, cut around the first difference).\n"
    "Exit status: 0 when the verdict was written, 1 when none could be (the cause is\n"
    "on standard error), 2 on a usage error.";

}  // namespace

int main(int argc, char** argv)
{
    // Before anything is written: a closed pipe must end it with status 1,
    // not a signal.
    if (const auto answered = start_adapter(argc, argv, "checker-explain", kUsage))
        return *answered;
    if (argc > 1) {
        write_usage(kUsage);
        return 2;
    }
    TextModeStream in(kInputFile.name, kInputFile.links);
    TextModeStream out(kOutputFile.name, kOutputFile.links);
    TextModeStream ok(kReferenceFile.name, kReferenceFile.links);
    const Outcome o = run_verdict(in, out, ok);
    // As the checker: no verdict, and the cause for the judges.
    if (o.verdict == Verdict::checker_fault) {
        write_fault(o, path_of(kTestPaths, o.fault_on));
        return 1;
    }
    const std::string text = std::string(verdict_text(o.verdict)) + "\n" + explanation(o, out);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
