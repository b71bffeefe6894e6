// checker-lemon: the checker as a special judge of Lemon and LemonLime
// (Cena's protocol), also for Hydro's lemon checker mode.
//
//   checker-lemon INPUT OUTPUT ANSWER SCORE SCORE_FILE MESSAGE_FILE
//
// SCORE is the test's full score, a whole number. SCORE_FILE gets the
// points given, SCORE or 0; MESSAGE_FILE the task's message. A test that
// cannot be graded exits 1 with no SCORE_FILE written, which the grader
// reports as the special judge failing, and the cause on standard error.

#include "graders/help/lemon.h"
#include "src/adapter.h"

#include <cstdint>
#include <string>

namespace {

constexpr AdapterHelp kText = lemon_help();
constexpr int kJudgeFault = 1;

// The full score as the grader reads a score back: a whole number that
// fits an int, written in decimal with no leading zero (Qt's reader would
// take "010" as octal). Empty if `arg` is not one, with what is wrong with
// it in `why`.
std::string full_score(const char* arg, const char*& why)
{
    why = "is not a whole number";
    if (arg[0] == '\0')
        return {};
    // Past INT32_MAX it stops growing, so any run of digits is read whole.
    int64_t value = 0;
    for (const char* p = arg; *p; ++p) {
        if (*p < '0' || *p > '9')
            return {};
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    }
    if (value > INT32_MAX) {
        why = "does not fit an int";
        return {};
    }
    return std::to_string(value);
}

bool write_result(const char* path, const std::string& bytes)
{
    std::string why;
    if (write_small_file(path, bytes, why))
        return true;
    write_err(cannot_write_text(path, why) + "\n");
    return false;
}

TextModeStream input, output, answer;

}  // namespace

int main(int argc, char** argv)
{
    if (const auto answered = start_adapter(argc, argv, kText.name, kText.usage, kText.help))
        return *answered;
    if (argc != 7) {
        write_usage(kText.usage);
        return kJudgeFault;
    }
    const char* why = "";
    const std::string score = full_score(argv[4], why);
    if (score.empty()) {
        write_err(std::string("judge fault: the score ") + argv[4] + " " + why + "\n");
        return kJudgeFault;
    }
    const TestPaths paths{argv[1], argv[2], argv[3]};
    // LemonLime passes the file the contestant's program wrote in its
    // working directory, in place: a file it left unreadable is its own.
    const Outcome o = grade_paths(paths, input, output, answer, Reference::when_compared,
                                  OutputFile::written_in_place);
    if (judged(o.verdict) == Judged::judge_fault) {
        write_err(judge_fault_text(o, paths) + "\n");
        return kJudgeFault;
    }
    input.close(), output.close(), answer.close();
    // The message first: if it cannot be written, no score is either.
    const bool written = write_result(argv[6], verdict_message(o.verdict)) &&
                         write_result(argv[5], o.verdict == Verdict::correct ? score : "0");
    return written ? 0 : kJudgeFault;
}
