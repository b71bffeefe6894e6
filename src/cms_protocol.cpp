#include "cms_protocol.h"

#include "adapter.h"
#include "explain.h"

#include <cstring>
#include <string>

namespace {

bool task_type_argument(const char* arg)
{
    return std::strcmp(arg, "batch") == 0 || std::strcmp(arg, "outputonly") == 0;
}

// Each stream holds a large buffer: static, not on the stack.
TextModeStream input, correct, contestant;

}  // namespace

int run_cms_comparator(int argc, char** argv, const CmsComparator& program)
{
    if (const auto answered = start_adapter(argc, argv, program.name, program.usage, program.help))
        return *answered;
    if (argc != 4 && !(program.takes_task_type && argc == 5 && task_type_argument(argv[4]))) {
        write_usage(program.usage);
        return 1;
    }
    const TestPaths paths{argv[1], argv[3], argv[2]};
    // Both graders copy the contestant's output into the checker's sandbox
    // themselves (CMS with shutil.copyfile and its worker's umask, after
    // checking that it exists and is no link; Kilonova from its bucket): a
    // copy the checker may not read is their doing.
    const Outcome o = grade_paths(paths, input, contestant, correct, Reference::when_compared,
                                  OutputFile::copied_by_grader);
    if (judged(o.verdict) == Judged::judge_fault) {
        // Nothing on standard output: CMS fails the evaluation on the exit
        // status, Kilonova on the missing score, which it shows as "Invalid
        // score" and never with this line.
        write_err(judge_fault_text(o, paths) + "\n");
        return 1;
    }
    // The contestant's line holds the task's message only; the admins get
    // the deciding line's number, never a reference line.
    std::string message = std::string(verdict_message(o.verdict)) + "\n";
    if (program.admin == AdminLine::written) {
        const std::string line = deciding_line(o, contestant);
        if (!line.empty())
            message += "ADMIN_MESSAGE: " + line + "\n";
    }
    // The message first: if it cannot be written, no score has been either.
    const bool written = write_err(message) && write_out(o.verdict == Verdict::correct ? "1.0\n" : "0.0\n");
    return written ? 0 : 1;
}
