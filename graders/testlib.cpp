// checker-testlib: the checker as a testlib checker, for Polygon,
// Codeforces and the graders built on testlib's protocol.
//
//   checker-testlib [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]
//
// Exit 0 ok, 1 wrong answer, 2 presentation error (testlib's class for an
// output that ends early or is missing), 3 fail: a test that cannot be
// graded, as is one whose answer file cannot be opened, whatever its count.
// The message goes to standard error after testlib's word for the class,
// or, when RESULT_FILE is given, alone into it (with -appes, in testlib's
// XML form), as a checker built with testlib writes them.

#include "graders/help/testlib.h"
#include "src/adapter.h"
#include "src/testlib_protocol.h"

#include <cstring>
#include <string>

namespace {

constexpr AdapterHelp kText = testlib_help();
constexpr int kFail = 3;

int status_of(Judged j)
{
    switch (j) {
    case Judged::accepted:
        return 0;
    case Judged::wrong:
        return 1;
    case Judged::presentation:
        return 2;
    case Judged::judge_fault:
        break;
    }
    return kFail;
}

const char* outcome_of(Judged j)
{
    switch (j) {
    case Judged::accepted:
        return "accepted";
    case Judged::wrong:
        return "wrong-answer";
    case Judged::presentation:
        return "presentation-error";
    case Judged::judge_fault:
        break;
    }
    return "fail";
}

bool is_appes(const char* arg) { return std::strcmp(arg, "-appes") == 0 || std::strcmp(arg, "-APPES") == 0; }

// testlib's XML form of a result, for -appes.
std::string xml_result(Judged j, const std::string& message)
{
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") + outcome_of(j) +
           "\">" + testlib_xml_escaped(message) + "</result>\n";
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
        return kFail;
    }
    const auto& files = command.files;
    const size_t n = files.size();
    const bool appes = n == 5 && is_appes(files[4]);
    // The flag alone after ANSWER is the flag without its result file, not
    // a file to write.
    const bool flag_as_file = n >= 4 && is_appes(files[3]);
    if (n < 3 || n > 5 || (n == 5 && !appes) || flag_as_file) {
        write_usage(kText.usage);
        return kFail;
    }
    const TestPaths paths{files[0], files[1], files[2]};
    // testlib fails a checker whose answer file cannot be opened, whatever
    // the count. Its graders copy the contestant's output into the
    // checker's place (Hydro: into the sandbox as user_out), so a copy the
    // checker may not read is theirs.
    const Outcome o = grade_paths(paths, input, output, answer, Reference::always, OutputFile::copied_by_grader);
    const Judged j = judged(o.verdict);
    const std::string message =
        testlib_printable(j == Judged::judge_fault ? judge_fault_text(o, paths) : verdict_message(o.verdict));
    if (n == 3)
        return write_err(testlib_prefix(j) + message + "\n") ? status_of(j) : kFail;

    input.close(), output.close(), answer.close();
    const std::string result = appes ? xml_result(j, message) : message;
    std::string why;
    if (!write_small_file(files[3], result, why)) {
        write_err("FAIL " + testlib_printable(std::string("cannot write ") + files[3] + ": " + why) + "\n");
        return kFail;
    }
    // testlib's line end, and where the message went. The verdict is in the
    // file already: like testlib, a failure to say so changes nothing.
    write_err("\nSee file to check exit message\n");
    return status_of(j);
}
