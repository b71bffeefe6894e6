// checker-cms: the checker as a CMS Batch task's checker manager (also for
// TPS and for Kilonova's standard checkers, which speak the same protocol).
//
//   checker-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]
//
// The BatchAndOutput task type adds which way the output came; the task's
// rule is the same for both.
//
// CMS reads the first line of standard output as the score, a float, and
// the first line of standard error as the contestant's message; newer CMS
// shows the judges "ADMIN_MESSAGE: " lines after it. Any other exit status
// than 0 is an evaluation failure, which CMS retries and then leaves the
// submission unscored: a test that cannot be graded never passes as a
// contestant's 0.

#include "src/adapter.h"
#include "src/explain.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage = "checker-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]";
constexpr const char* kHelp =
    "CMS's comparator, a Batch task's manager named checker: grades\n"
    "CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
    "Standard output: the score, 1.0 or 0.0. Standard error: the task's message,\n"
    "then, where a line decided, an ADMIN_MESSAGE line for the admins.\n"
    "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
    "reference, the checker's environment failing it, a usage error): nothing\n"
    "on standard output, the cause on standard error.\n";

bool task_type_argument(const char* arg)
{
    return std::strcmp(arg, "batch") == 0 || std::strcmp(arg, "outputonly") == 0;
}

// Each stream holds a large buffer: static, not on the stack.
TextModeStream input, correct, contestant;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, "checker-cms", kUsage, kHelp))
        return *answered;
    if (argc != 4 && !(argc == 5 && task_type_argument(argv[4]))) {
        write_usage(kUsage);
        return 1;
    }
    const TestPaths paths{argv[1], argv[3], argv[2]};
    // CMS copies the contestant's output into the checker's sandbox itself
    // (shutil.copyfile, with its worker's umask), after checking that it
    // exists and is no link: a copy the checker may not read is its doing.
    const Outcome o = grade_paths(paths, input, contestant, correct, Reference::when_compared,
                                  OutputFile::copied_by_grader);
    if (judged(o.verdict) == Judged::judge_fault) {
        write_err(judge_fault_text(o, paths) + "\n");
        return 1;
    }
    // The contestant's line holds the task's message only; the admins get
    // the deciding line's number, never a reference line.
    std::string message = std::string(verdict_message(o.verdict)) + "\n";
    const std::string line = deciding_line(o, contestant);
    if (!line.empty())
        message += "ADMIN_MESSAGE: " + line + "\n";
    // The message first: if it cannot be written, no score has been either.
    const bool written = write_err(message) && write_out(o.verdict == Verdict::correct ? "1.0\n" : "0.0\n");
    return written ? 0 : 1;
}
