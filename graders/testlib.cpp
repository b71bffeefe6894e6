// checker-testlib: the checker as a testlib checker, for Polygon,
// Codeforces and the graders built on testlib's protocol.
//
//   checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]
//
// Exit 0 ok, 1 wrong answer, 2 presentation error (testlib's class for an
// output that ends early or is missing), 3 fail: a test that cannot be
// graded, as is one whose answer file cannot be opened, whatever its count.
// The message goes to standard error, or to RESULT_FILE when one is
// given; with -appes, in testlib's XML form.

#include "src/adapter.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage = "checker-testlib INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]";
constexpr int kFail = 3;

struct Class {
    int status;
    const char* prefix;   // before the message, as testlib writes it
    const char* outcome;  // the XML form's outcome
};

Class class_of(Judged j)
{
    switch (j) {
    case Judged::accepted:
        return {0, "ok ", "accepted"};
    case Judged::wrong:
        return {1, "wrong answer ", "wrong-answer"};
    case Judged::presentation:
        return {2, "wrong output format ", "presentation-error"};
    case Judged::judge_fault:
        break;
    }
    return {kFail, "FAIL ", "fail"};
}

// testlib's XML form of a result, for -appes.
std::string xml_result(const Class& c, const std::string& message)
{
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") + c.outcome + "\">" +
           xml_escaped(message) + "</result>";
}

TextModeStream input, output, answer;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, "checker-testlib", kUsage))
        return *answered;
    const bool appes = argc == 6 && std::strcmp(argv[5], "-appes") == 0;
    // "-appes" alone after ANSWER is the flag without its result file, not
    // a file to write.
    const bool flag_as_file = argc >= 5 && std::strcmp(argv[4], "-appes") == 0;
    if (argc < 4 || argc > 6 || (argc == 6 && !appes) || flag_as_file) {
        write_usage(kUsage);
        return kFail;
    }
    const TestPaths paths{argv[1], argv[2], argv[3]};
    // testlib fails a checker whose answer file cannot be opened, whatever
    // the count. Its graders copy the contestant's output into the
    // checker's place (Hydro: into the sandbox as user_out), so a copy the
    // checker may not read is theirs.
    const Outcome o = grade_paths(paths, input, output, answer, Reference::always, OutputFile::copied_by_grader);
    const Judged j = judged(o.verdict);
    const Class c = class_of(j);
    const std::string message = j == Judged::judge_fault ? judge_fault_text(o, paths) : verdict_message(o.verdict);
    if (argc == 4)
        return write_err(c.prefix + message + "\n") ? c.status : kFail;

    input.close(), output.close(), answer.close();
    const std::string result = appes ? xml_result(c, message) : c.prefix + message + "\n";
    std::string why;
    if (!write_small_file(argv[4], result, why)) {
        write_err(std::string("FAIL cannot write ") + argv[4] + ": " + why + "\n");
        return kFail;
    }
    return c.status;
}
