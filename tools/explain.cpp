// checker-explain: run in a test's directory, it grades the test exactly as
// `checker` does (the same streams, the same verdict run) and prints the
// verdict on its first line. Where a line decided the verdict, it then shows
// that line's number and both lines as read, escaped and cut around the
// first difference, for organisers answering a contestant's question.

#include "src/explain.h"
#include "src/text_stream.h"
#include "src/verdict.h"

#include <cstdio>
#include <string>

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
    const std::string text = std::string(verdict_text(o.verdict)) + "\n" + explanation(o, out);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
