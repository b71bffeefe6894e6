// checker-infoarena: the checker for infoarena, run without arguments in
// the test's directory, on the task's fixed file names.
//
// Standard output is the whole number of points and nothing else; standard
// error is the message, never empty and at most 100 bytes. A test that
// cannot be graded gives no points at all: nothing on standard output, the
// cause on standard error, and exit status 1.

#include "graders/help/infoarena.h"
#include "src/adapter.h"

#include <string>

namespace {

constexpr AdapterHelp kText = infoarena_help();
constexpr size_t kMaxMessage = 100;

TextModeStream input, output, reference;

bool write_message(const std::string& text) { return write_err(text.substr(0, kMaxMessage)); }

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    // Like the legacy checker, it takes no arguments and heeds none.
    const TestPaths& paths = kTestPaths;
    // The contestant's program wrote its output here, in place: a file it
    // left unreadable is its own, as for the legacy checker.
    const Outcome o = grade_paths(paths, input, output, reference, Reference::when_compared,
                                  OutputFile::written_in_place);
    if (judged(o.verdict) == Judged::judge_fault) {
        write_message(judge_fault_text(o, paths));
        return 1;
    }
    // The message first: if it cannot be written, no points have been either.
    char points[4];
    return write_message(verdict_message(o.verdict)) && write_out(verdict_points(o.verdict, points)) ? 0 : 1;
}
