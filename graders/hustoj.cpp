// checker-hustoj: the checker as a HUSTOJ special judge (spj), also for
// Hydro's hustoj checker mode.
//
//   checker-hustoj INPUT ANSWER OUTPUT
//
// Exit 0 accepts; any other status rejects. The message goes to standard
// output. The protocol has no channel for a test that cannot be graded:
// such a test rejects too, with the cause on standard output and standard
// error (HUSTOJ keeps a special judge's standard error in its diff file),
// so the judges must check the tests before the contest.

#include "graders/help/hustoj.h"
#include "src/adapter.h"

#include <string>

namespace {

constexpr AdapterHelp kText = hustoj_help();
constexpr int kAccepted = 0, kRejected = 1;

TextModeStream input, answer, output;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    if (argc != 4) {
        write_usage(kText.usage);
        return kRejected;
    }
    const TestPaths paths{argv[1], argv[3], argv[2]};
    // HUSTOJ creates the output file itself, redirects the program's
    // standard output into it and hands it to the judge's group; Hydro
    // copies it in: a permission refused on it is the grader's doing.
    const Outcome o = grade_paths(paths, input, output, answer, Reference::when_compared,
                                  OutputFile::copied_by_grader);
    if (judged(o.verdict) == Judged::judge_fault) {
        const std::string fault = judge_fault_text(o, paths) + "\n";
        write_err(fault);
        write_out(fault);
        return kRejected;
    }
    const bool written = write_out(std::string(verdict_message(o.verdict)) + "\n");
    return written && o.verdict == Verdict::correct ? kAccepted : kRejected;
}
