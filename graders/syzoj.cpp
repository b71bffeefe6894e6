// checker-syzoj: the checker as a SYZOJ special judge (judge-v3), also for
// Hydro's syzoj checker mode, run without arguments in a directory where
// the grader has put `input`, `user_out` (the contestant's output, moved
// there as it was left, a link included), `answer` and `code`.
//
// Standard output is the score out of 100 and nothing else; standard
// error is the message. A test that cannot be graded exits 1 with nothing
// on standard output, which the grader takes as the judgement failing,
// and the cause on standard error.

#include "graders/help/syzoj.h"
#include "src/adapter.h"

#include <string>

namespace {

constexpr AdapterHelp kText = syzoj_help();
constexpr TestPaths kSyzojPaths{"input", "user_out", "answer"};

TextModeStream input, output, answer;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    // The grader passes no arguments; none is heeded.
    // SYZOJ moves the file the contestant's program left, mode and all: a
    // file it left unreadable is its own.
    const Outcome o = grade_paths(kSyzojPaths, input, output, answer, Reference::when_compared,
                                  OutputFile::written_in_place);
    if (judged(o.verdict) == Judged::judge_fault) {
        write_err(judge_fault_text(o, kSyzojPaths) + "\n");
        return 1;
    }
    // The message first: if it cannot be written, no score has been either.
    return write_err(verdict_message(o.verdict)) && write_out(o.verdict == Verdict::correct ? "100" : "0") ? 0 : 1;
}
