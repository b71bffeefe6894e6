// checker-syzoj: the checker as a SYZOJ special judge (judge-v3), also for
// Hydro's syzoj checker mode, run without arguments in a directory where
// the grader has put `input`, `user_out` (the contestant's output, moved
// there as it was left, a link included), `answer` and `code`.
//
// Standard output is the score out of 100 and nothing else; standard
// error is the message. A test that cannot be graded exits 1 with nothing
// on standard output, which the grader takes as the judgement failing,
// and the cause on standard error.

#include "src/adapter.h"

#include <string>

namespace {

constexpr const char* kUsage = "checker-syzoj, run in the directory of input, user_out and answer";
constexpr const char* kHelp =
    "A special judge in SYZOJ's protocol (judge-v3, Hydro's syzoj mode), with\n"
    "no arguments: grades user_out against answer for the line count in input.\n"
    "Standard output: the score out of 100, 100 or 0; standard error: the\n"
    "task's message.\n"
    "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
    "answer, the checker's environment failing it): nothing on standard\n"
    "output, the cause on standard error.\n";
constexpr TestPaths kSyzojPaths{"input", "user_out", "answer"};

TextModeStream input, output, answer;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, "checker-syzoj", kUsage, kHelp))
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
