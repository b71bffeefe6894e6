// checker-kattis: the checker as an output validator of a Kattis problem
// package, which DOMjudge runs as well.
//
//   checker-kattis INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGS...] < TEAM_OUTPUT
//
// Exit 42 accepts and 43 rejects; any other status is a judge error. The
// verdict, with the deciding line as checker-explain shows it, goes to
// FEEDBACK_DIR/judgemessage.txt for the judges, and the task's message
// alone to teammessage.txt. No score.txt: each test passes or fails. The
// validator flags of the problem (ARGS) mean nothing to this task.
//
// A judge error's cause goes to judgeerror.txt alone: the grader's tools
// show every feedback file, Hydro that one, and DOMjudge appends it, and
// the validator's standard error too, to judgemessage.txt, so that a cause
// written twice would be stored twice. Only when judgeerror.txt cannot be
// written does the cause go to standard error.

#include "graders/help/kattis.h"
#include "src/adapter.h"
#include "src/explain.h"

#include <string>

namespace {

constexpr AdapterHelp kText = kattis_help();
constexpr int kAccepted = 42, kRejected = 43, kJudgeError = 1;

TextModeStream input, answer, team;

// A judge error: the cause into judgeerror.txt, or, failing that, with
// that failure to standard error.
int judge_error(const std::string& dir, const std::string& cause)
{
    const std::string path = path_in(dir, "judgeerror.txt");
    std::string why;
    if (!write_small_file(path, cause, why))
        write_err(cause + cannot_write_text(path, why) + "\n");
    return kJudgeError;
}

// Writes a feedback file; on failure, that is the judge error.
bool write_feedback(const std::string& dir, const char* name, const std::string& text)
{
    const std::string path = path_in(dir, name);
    std::string why;
    if (write_small_file(path, text, why))
        return true;
    judge_error(dir, cannot_write_text(path, why) + "\n");
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    if (argc < 4 || argv[3][0] == '\0') {
        write_usage(kText.usage);
        return kJudgeError;
    }
    const std::string feedback = argv[3];
    const TestPaths paths{argv[1], "standard input", argv[2]};
    // The team's output arrives on standard input, a file or a pipe, read
    // once and forward like any other stream. A standard input that was
    // closed is the grader's fault: it gave no output to grade.
    const Outcome o = grade_standard_input(paths, input, team, answer);

    if (judged(o.verdict) == Judged::judge_fault) {
        const std::string fault = judge_fault_text(o, paths) + "\n";
        input.close(), team.close(), answer.close();
        return judge_error(feedback, fault);
    }
    const std::string judges = std::string(verdict_text(o.verdict)) + "\n" + explanation(o, team);
    const std::string teams = std::string(verdict_message(o.verdict)) + "\n";
    // The streams' descriptors are no longer needed; the feedback files may.
    input.close(), team.close(), answer.close();
    if (!write_feedback(feedback, "judgemessage.txt", judges) || !write_feedback(feedback, "teammessage.txt", teams))
        return kJudgeError;
    return o.verdict == Verdict::correct ? kAccepted : kRejected;
}
