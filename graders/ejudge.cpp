// checker-ejudge: the checker as an ejudge checker, as one built with
// testlib for ejudge (its EJUDGE setting) behaves.
//
//   checker-ejudge [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [ARGS...]
//
// ejudge passes the input and the output, then the correct answer when the
// problem sets use_corr, and more files after it with use_info or use_tgz:
// those mean nothing to this task. Exit 0 ok, 5 wrong answer, 4
// presentation error, 6 check failed: a test that cannot be graded, which
// ejudge shows the judges. The message goes to standard error after
// testlib's word for the class; ejudge keeps it in the checker's output.

#include "graders/help/ejudge.h"
#include "src/adapter.h"
#include "src/testlib_protocol.h"

#include <string>

namespace {

constexpr AdapterHelp kText = ejudge_help();
constexpr int kCheckFailed = 6;

int status_of(Judged j)
{
    switch (j) {
    case Judged::accepted:
        return 0;
    case Judged::wrong:
        return 5;
    case Judged::presentation:
        return 4;
    case Judged::judge_fault:
        break;
    }
    return kCheckFailed;
}

TextModeStream input, output, answer;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    const TestlibCommand command = testlib_command(argc, argv);
    if (!command.fault.empty()) {
        write_err(std::string("FAIL ") + command.fault + "\n");
        return kCheckFailed;
    }
    if (command.files.size() < 3) {
        write_usage(kText.usage);
        return kCheckFailed;
    }
    const TestPaths paths{command.files[0], command.files[1], command.files[2]};
    // The answer is needed whatever the count, as testlib's ejudge build
    // opens it on every test: with use_corr ejudge names an answer file for
    // every test, so one that cannot be opened is a broken test set, not a
    // count of 0 that needs none.
    // The contestant's program writes the output in place, but ejudge sets
    // its mode itself (0600) before it runs the checker: a permission
    // refused on it is ejudge's doing.
    const Outcome o = grade_paths(paths, input, output, answer, Reference::always, OutputFile::copied_by_grader);
    const Judged j = judged(o.verdict);
    const std::string message =
        testlib_printable(j == Judged::judge_fault ? judge_fault_text(o, paths) : verdict_message(o.verdict));
    return write_err(testlib_prefix(j) + message + "\n") ? status_of(j) : kCheckFailed;
}
