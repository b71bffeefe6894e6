// The graders' adapters end to end, one table per protocol: each row lays
// out a test in a fresh directory, runs the adapter as its grader calls it
// (arguments, standard input) and wants exact stdout and stderr, the exit
// status, and every file the run leaves (feedback files, a result file).

#include "graders/help/cms.h"
#include "graders/help/ejudge.h"
#include "graders/help/hustoj.h"
#include "graders/help/infoarena.h"
#include "graders/help/kattis.h"
#include "graders/help/kilonova.h"
#include "graders/help/lemon.h"
#include "graders/help/syzoj.h"
#include "graders/help/testlib.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::File;
using harness::Options;
using harness::Stdin;
using Files = std::vector<std::pair<std::string, std::string>>;
using Laid = std::vector<std::pair<std::string, File>>;

// Rows are filled by position, so the order of the fields is part of the AdapterRow tables below.
// The last two fields have defaults: a row that expects no files and lays out nothing extra stops
// after the status, and one that needs just `more` writes {} for `files`.
struct AdapterRow {
    const char* name;
    harness::Test test;  // quillbridge.in, .out, .ok in the run's directory
    Options run;         // "{dir}" in an argument stands for the run's directory
    // Compared byte for byte in run_row, line ends included: the CMS rows want "1.0" with a line
    // end, where the infoarena rows want "10" with nothing after it.
    std::string stdout_bytes;
    std::string stderr_bytes;
    // The exit status that the protocol gives the outcome: a wrong answer is 0 for CMS, 43 for
    // Kattis, 1 for testlib and 5 for ejudge.
    int status;
    // run_row compares this list with what it finds as vectors, so the order counts as well as
    // names and bytes: feedback/judgemessage.txt stands before feedback/teammessage.txt, and
    // message before score. Left empty, it demands that the run leaves no file of its own.
    Files files = {};  // every file the run leaves besides the test's own
    // run_row lays these after the directories it is told to make, and keeps their paths off the
    // list of files left, whatever the adapter did to them.
    Laid more = {};    // more of the test's own files, by path in the run's directory, laid out in order
};

// GoogleTest finds this overload through the namespace of AdapterRow, so the two must stay in the
// same one. Without it a failure would print the row as raw bytes instead of its name.
void PrintTo(const AdapterRow& row, std::ostream* os) { *os << row.name; }

// Starts an Options value with the arguments and leaves the rest at its defaults. The helpers
// after it take an Options by value and hand back a changed copy, so they nest, as in
// with_limit(args({...}), RLIMIT_NOFILE, 4), and a shared constant such as kCms stays as it was.
Options args(std::vector<std::string> a)
{
    Options o;
    o.args = std::move(a);
    return o;
}
// Replaces whatever standard input the options had: the Kattis rows start from kKattis, which
// redirects quillbridge.out, and swap in a pipe, a device or a closed descriptor.
Options with_stdin(Options o, Stdin in)
{
    o.input = std::move(in);
    return o;
}
// RLIMIT_NOFILE is one more than the highest descriptor a process may open. With 0, 1 and 2 in
// use, a limit of 4 leaves room for one more file and 5 for two, so the rows expect the failure on
// the output at 4 and on the reference at 5.
Options with_limit(Options o, int resource, rlim_t value)
{
    o.limit = {resource, value};
    return o;
}
// The rows pass /dev/full, where Linux fails a write for lack of space, or harness::kClosed, to
// show that a verdict that cannot be delivered ends in a status other than 0.
Options stdout_to(Options o, const char* path)
{
    o.stdout_path = path;
    return o;
}
// Used with /dev/full to show which stream is written first: the CMS row then expects an empty
// standard output too, so the score must not go out before the message has.
Options stderr_to(Options o, const char* path)
{
    o.stderr_path = path;
    return o;
}
// Sets the mode of the run's directory. 0644 has no search permission, so names in it cannot be
// opened at all. 0755 goes with an output of mode 0, where the file alone is to refuse. Lemon's
// row takes 0777, as that adapter has to create its message and score there.
Options dir_mode(Options o, int mode)
{
    o.dir_mode = mode;
    return o;
}
// Swaps the argument list and keeps the other settings, which args() would start afresh: the
// Kattis rows keep their standard input this way while they name another feedback directory.
Options with_args(Options o, std::vector<std::string> a)
{
    o.args = std::move(a);
    return o;
}

// Puts the run's directory in place of each "{dir}" in one argument. The tables are built before
// the directory of a run exists, so the path can be filled in no earlier than in run_row.
std::string replaced(std::string s, const std::string& dir)
{
    const std::string key = "{dir}";
    // The search goes on after the inserted path, so text that the path itself may hold is not
    // replaced again and the loop ends. With dir "/t/x", "{dir}/a" becomes "/t/x/a" and the next
    // search starts at offset 4.
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + dir.size()))
        s.replace(at, key.size(), dir);
    return s;
}

// Lists files for a failure message. The bytes are escaped, so that a control byte that makes the
// difference can be seen, and an empty list is spelled out rather than left blank.
std::string shown(const Files& files)
{
    std::string s;
    for (const auto& [path, bytes] : files)
        s += "    " + path + ": \"" + harness::escape(bytes) + "\"\n";
    return s.empty() ? "    (none)\n" : s;
}

// A row that only POSIX can stage is skipped for a Windows program.
#define SKIP_IF_POSIX_ONLY(row)                                                   \
    if (harness::target_is_windows())                                             \
        if (const char* why = harness::posix_only((row).test, (row).run, (row).more)) \
    GTEST_SKIP() << "POSIX only: " << why

// The test's files under the names a protocol gives them: each laid out as
// quillbridge.*, then renamed (a link stays the link it was).
using Names = std::vector<std::pair<std::string, std::string>>;

// Runs `exe` on the row in a fresh directory holding `dirs` besides the test.
harness::Result run_row(const char* exe, const AdapterRow& row, const std::vector<std::string>& dirs,
                        const Names& names = {})
{
    // The directory is new for each row, so a file left by one run cannot be counted against the
    // next. The steps below depend on their order: lay out the test, make the directories, add the
    // row's own files, rename, and then start the adapter.
    harness::TempDir dir;
    harness::lay_out(dir.path(), row.test);
    // Has a name so that it lives until the function returns and so covers the run of the adapter;
    // an unnamed temporary would be destroyed at the end of this statement.
    const harness::HeldOpen held(dir.path(), row.test);
    // Before the row's own files, since some of those lie inside: feedback/judgemessage.txt as a
    // FIFO needs the feedback directory to be there.
    for (const auto& d : dirs)
        harness::make(dir.path(), d, File::dir());
    // Goes by the order in the row, which must name a directory ahead of what it holds, as the CMS
    // row names_in_japanese does.
    for (const auto& [path, file] : row.more)
        harness::make(dir.path(), path, file);
    std::vector<std::string> renamed;
    // Renaming comes after the whole test is laid out, because a hard link to quillbridge.ok has
    // to be made while that name exists. Both names lead to the same file afterwards, which is
    // what the SYZOJ row with a hard link relies on.
    for (const auto& [from, to] : names) {
        std::error_code absent;
        // The overload with an error code does not throw: a row without an output has no
        // quillbridge.out to rename, and that is no failure of the test. The code is not looked
        // at, so a rename that fails for another reason would show in what the adapter then
        // reports.
        std::filesystem::rename(dir.path() + "/" + from, dir.path() + "/" + to, absent);
        // The new names count as the test's own further down, next to the quillbridge ones.
        renamed.push_back(to);
    }
    // A copy, because the row is shared and constant, and because the report further down prints
    // the arguments as the table has them, with "{dir}" unfilled.
    Options run = row.run;
    for (auto& a : run.args)
        a = replaced(a, dir.path());
    const harness::Result r = harness::run(exe, dir.path(), run);

    // Tells what the test laid out from what the adapter made. The match is by path alone, so a
    // file of the test that the adapter wrote to is not reported. A FIFO placed at
    // feedback/judgemessage.txt thus stays off the list, while a judgeerror.txt written beside it
    // is on it.
    const auto own = [&row](const std::string& path) {
        for (const auto& laid : row.more)
            if (laid.first == path)
                return true;
        return path == "quillbridge.in" || path == "quillbridge.out" || path == "quillbridge.ok";
    };
    Files left;
    // By non-const reference, so that what is kept can be moved instead of copied. Names from the
    // renaming step are passed over even where the rename itself found nothing to move.
    for (auto& f : harness::files_under(dir.path()))
        if (!own(f.first) && std::find(renamed.begin(), renamed.end(), f.first) == renamed.end())
            left.push_back(std::move(f));
    // Quoted and escaped, so that an empty argument, as after --group, shows as a pair of quotes,
    // and the control bytes in testlib's paths stay legible.
    std::string argv;
    for (const auto& a : row.run.args)
        argv += " \"" + harness::escape(a) + "\"";
    // Stays empty when the row adds no files of its own, and then adds nothing to the report.
    std::string laid;
    for (const auto& [path, file] : row.more)
        laid += "  " + harness::escape(path) + ": " + harness::describe(file) + "\n";
    // One expectation over all four results, so that a failure prints the whole test once, with
    // the wanted and the actual values together: an unexpected status is hard to read without the
    // standard error that came with it. It does not stop the test, so the caller still gets the
    // result for checks of its own.
    EXPECT_TRUE(r.out == row.stdout_bytes && r.err == row.stderr_bytes && r.status == row.status &&
                left == row.files)
        << "  args:" << argv << "\n"
        << harness::describe_dir(row.run)
        << "  in:  " << harness::describe(row.test.in) << "\n"
        << "  out: " << harness::describe(row.test.out) << "\n"
        << "  ok:  " << harness::describe(row.test.ok) << "\n"
        << laid
        << "  stdout: \"" << harness::escape(r.out) << "\" (want \"" << harness::escape(row.stdout_bytes) << "\")\n"
        << "  stderr: \"" << harness::escape(r.err) << "\" (want \"" << harness::escape(row.stderr_bytes) << "\")\n"
        << "  status: " << r.status << " (want " << row.status << ")\n"
        << "  files left:\n"
        << shown(left) << "  files wanted:\n"
        << shown(row.files);
    // The CMS, Kilonova and infoarena tests look further into this result; the others drop it, as
    // the comparison above has covered all they need.
    return r;
}

File of(std::string bytes) { return File::of(std::move(bytes)); }

// One test of two lines, with the output each row gives it.
harness::Test two_lines(File out) { return {of("1 2\n"), std::move(out), of("ab\ncd\n")}; }

// One character more than a line may have: TextModeStream::getline stores 99, finds an x where the
// line end should be and fails the stream, which run_verdict reports as output_short. The rows
// built on it therefore expect the same message as for an output that ends early.
const std::string kLong = std::string(100, 'x') + "\n";
// The system's text for EMFILE, which the rows with a limit on descriptors expect word for word
// after the file's name.
const std::string kNoFile = "Too many open files";
// Expected as the cause where a FIFO, a directory or a link stands in the place of a feedback or
// result file.
const std::string kNotRegular = "not a regular file";
// quillbridge.out by a path of more than 600 bytes.
std::string repeated(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}
// 300 times two bytes and the 15 of the name make 615, far beyond the 256-byte buffer that
// fault_text has for the cause. The path still leads to the same file, as "./" stays in the
// directory. The row that uses it wants both path and cause whole.
const std::string kLongPath = repeated("./", 300) + "quillbridge.out";
// A directory on the way to a file to write is missing.
const std::string kNoPath = harness::target_is_windows() ? "Path not found (error 3)" : "No such file or directory";
// What checker-kattis is to leave in judgeerror.txt when standard input was closed before the
// start or is a directory. A device there is treated differently, as a missing output with status
// 43.
const std::string kNoStdin =
    "checker fault: cannot read standard input: closed, not open for reading, or a directory\n";
// The first read of a file takes 4096 bytes: an input whose bytes after
// those are the answer, a line of its own.
const std::string kInputWithAnswerAfterFirstRead = "1 1\n" + std::string(4096 - 5, 'x') + "\nab\n";

// Many lines, more than a pipe holds at once.
std::string many_lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "line " + std::to_string(i) + "\n";
    return s;
}
// Gives a text of 538890 bytes: six on each line for "line " and the line end, and 238890 digits.
// That is several times the 64 KiB a Linux pipe holds by default, and also more than
// TextModeStream reads at once, so the writer has to wait and the reader has to cross buffer
// edges.
const int kMany = 50000;
const std::string kManyLines = many_lines(kMany);
// No output file, since the rows send the output through standard input. The count in the input is
// built from kMany, so that the last line, the one that some rows spoil, is still compared.
const harness::Test kManyTest{of("1 " + std::to_string(kMany) + "\n"), File::none(), of(kManyLines)};

// Turns the row's name into the last part of the test's name, as in
// Rows/Cms.FollowsTheProtocol/correct. GoogleTest wants these unique within a table and made of
// letters, digits and underscores, so a new row's name must keep to that. Being generic, the
// lambda serves tables of different row types.
const auto by_name = [](const auto& row) { return std::string(row.param.name); };

// An adapter's usage line as it writes it ("usage: ", the line, LF), with
// `called` for its build name when it was called by another; and its whole
// --help. The texts themselves are the programs' own (graders/help/); the
// Help table holds them against the man pages.
std::string usage_of(const AdapterHelp& text, const std::string& called = "")
{
    const std::string line = called.empty() ? text.usage : called + (text.usage + std::strlen(text.name));
    return "usage: " + line + "\n";
}
std::string help_of(const AdapterHelp& text, const std::string& called = "")
{
    return usage_of(text, called) + text.help;
}

// ---------------------------------------------------------------------------
// CMS: INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT; score on stdout, message on
// stderr's first line, ADMIN_MESSAGE lines after it, exit 1 on a judge fault.

const Options kCms = args({"quillbridge.in", "quillbridge.ok", "quillbridge.out"});
const std::string kCmsUsage = usage_of(cms_help());

// Adds nothing to its base. It gives the CMS rows a suite of their own, and its name is what ties
// the TEST_P to the table that follows it.
class Cms : public ::testing::TestWithParam<AdapterRow> {};

// Runs the row, where run_row makes the exact comparison, and then holds the message to a rule of
// the protocol that a table entry alone would not enforce: a new row with a forbidden byte in its
// expected text would pass the comparison and fail here.
TEST_P(Cms, FollowsTheProtocol)
{
    // Has to stand in the test body: GTEST_SKIP returns from the function it is written in, which
    // must return void. In run_row, which returns a result, it would not compile, and a helper
    // that returned early would not end the test.
    SKIP_IF_POSIX_ONLY(GetParam());
    // The list of directories is empty, as CMS's checker is given files and writes none.
    const harness::Result r = run_row(CHECKER_CMS, GetParam(), {});
    // CMS refuses a message holding these bytes.
    if (r.status == 0)
        for (const char ch : r.err.substr(0, r.err.find('\n'))) {
            // Without the conversion a byte from 0x80 up would be negative where char is signed,
            // and would be caught by the test for low values instead of the one for its own range.
            const auto c = static_cast<unsigned char>(ch);
            // Tab, 0x09, is the one byte below 0x20 let through. The upper range takes in 0x80 to
            // 0xbf, the continuation bytes of UTF-8, so a letter outside ASCII fails in that
            // encoding. The byte is reported as a number, since it may not be printable.
            EXPECT_FALSE(c <= 0x08 || (c >= 0x0a && c <= 0x1f) || (c >= 0x7f && c <= 0xbf)) << int(c);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Cms,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kCms, "1.0\n", "Corect!!!\n", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kCms, "0.0\n",
                   "Gresit!\nADMIN_MESSAGE: line 2 differs at character 2\n", 0},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kCms, "0.0\n",
                   "Fisier de iesire vid!\nADMIN_MESSAGE: line 2: the output has no such line\n", 0},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kCms, "0.0\n",
                   "Fisier de iesire vid!\nADMIN_MESSAGE: line 1: the output line has 100 characters or more\n", 0},
        AdapterRow{"output_missing", two_lines(File::none()), kCms, "0.0\n", "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"output_is_directory", two_lines(File::dir()), kCms, "0.0\n", "Nu exista fisier de iesire!\n",
                   0},
        // The contestant's path: a link is not followed, the reference itself is no output.
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")}, kCms,
                   "0.0\n", "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"output_hard_link_to_reference",
                   {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")}, kCms, "0.0\n",
                   "Nu exista fisier de iesire!\n", 0},
        // The grader's paths: links are followed.
        AdapterRow{"input_link_followed", {File::link_to("quillbridge.ok"), of("1 1\n"), of("1 1\n")}, kCms,
                   "1.0\n", "Corect!!!\n", 0},
        AdapterRow{"reference_link_followed", {of("1 1\n"), of("1 1\n"), File::link_to("quillbridge.in")}, kCms,
                   "1.0\n", "Corect!!!\n", 0},
        AdapterRow{"absolute_paths", two_lines(of("ab\ncd\n")),
                   args({"{dir}/quillbridge.in", "{dir}/quillbridge.ok", "{dir}/quillbridge.out"}), "1.0\n",
                   "Corect!!!\n", 0},
        // The grader's own choice: the reference given as the output, by the same path.
        AdapterRow{"output_same_path_as_reference", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.ok"}), "1.0\n", "Corect!!!\n", 0},
        // BatchAndOutput's fourth argument.
        AdapterRow{"task_type_batch", two_lines(of("ab\ncX\n")),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.out", "batch"}), "0.0\n",
                   "Gresit!\nADMIN_MESSAGE: line 2 differs at character 2\n", 0},
        AdapterRow{"task_type_outputonly", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.out", "outputonly"}), "1.0\n",
                   "Corect!!!\n", 0},
        AdapterRow{"count_zero_needs_no_reference", {of("1 0\n"), of(""), File::none()}, kCms, "1.0\n",
                   "Corect!!!\n", 0},
        AdapterRow{"count_zero_output_missing_no_reference", {of("1 0\n"), File::none(), File::none()}, kCms,
                   "0.0\n", "Nu exista fisier de iesire!\n", 0},
        // Permissions, as a user other than root meets them. CMS copies the
        // contestant's output into place itself: a copy the checker may not
        // read is CMS's doing.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kCms, 0755), "",
                   "checker fault: cannot read quillbridge.out: Permission denied\n", 1},
        // A console or device name is no regular file, on Windows too.
        AdapterRow{"output_a_console_name", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "CON"}), "0.0\n", "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"output_a_console_input_name", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "CONIN$"}), "0.0\n", "Nu exista fisier de iesire!\n",
                   0},
        // Names outside any ANSI code page, of a directory and of a file,
        // with a blank, which the command line quotes.
        AdapterRow{"names_in_japanese", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "{dir}/試験 データ/出力.txt"}), "1.0\n", "Corect!!!\n", 0,
                   {}, {{"試験 データ", File::dir()}, {"試験 データ/出力.txt", of("ab\ncd\n")}}},
        // Judge faults: exit 1, nothing on stdout.
        AdapterRow{"input_invalid", {of("1 x\n"), of("ab\n"), of("ab\n")}, kCms, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"input_missing", {File::none(), of("ab\n"), of("ab\n")}, kCms, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"reference_missing", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "nowhere.ok", "quillbridge.out"}), "",
                   "judge fault: the reference nowhere.ok is missing or cannot be read\n", 1},
        // A broken test is the judges' even when the output is missing too.
        AdapterRow{"input_invalid_output_missing", {of("garbage\n"), File::none(), of("ab\n")}, kCms, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"reference_missing_output_missing", two_lines(File::none()),
                   args({"quillbridge.in", "nowhere.ok", "quillbridge.out"}), "",
                   "judge fault: the reference nowhere.ok is missing or cannot be read\n", 1},
        AdapterRow{"directory_not_searchable", two_lines(of("ab\ncd\n")), dir_mode(kCms, 0644), "",
                   "checker fault: cannot read quillbridge.out: Permission denied\n", 1},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit(kCms, RLIMIT_NOFILE, 4), "",
                   "checker fault: cannot read quillbridge.out: " + kNoFile + "\n", 1},
        // The cause after a path of any length, whole.
        AdapterRow{"descriptor_limit_after_a_long_path", two_lines(of("ab\ncd\n")),
                   with_limit(args({"quillbridge.in", "quillbridge.ok", kLongPath}), RLIMIT_NOFILE, 4), "",
                   "checker fault: cannot read " + kLongPath + ": " + kNoFile + "\n", 1},
        AdapterRow{"descriptor_limit_at_reference", two_lines(of("ab\ncd\n")), with_limit(kCms, RLIMIT_NOFILE, 5),
                   "", "checker fault: cannot read quillbridge.ok: " + kNoFile + "\n", 1},
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")), args({"quillbridge.in", "quillbridge.ok"}), "",
                   kCmsUsage, 1},
        AdapterRow{"too_many_arguments", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.out", "x"}), "",
                   kCmsUsage, 1},
        // A score that cannot be written is no score.
        AdapterRow{"stdout_full", two_lines(of("ab\ncd\n")), stdout_to(kCms, "/dev/full"), "", "Corect!!!\n", 1},
        // The message goes first: when it fails, there is no score either.
        AdapterRow{"stderr_full", two_lines(of("ab\ncd\n")), stderr_to(kCms, "/dev/full"), "", "", 1},
        // A closed standard output stays one that writes fail on.
        AdapterRow{"stdout_closed", two_lines(of("ab\ncd\n")), stdout_to(kCms, harness::kClosed), "", "Corect!!!\n",
                   1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}), "checker-cms quillbridge-checker " CHECKER_VERSION "\n",
                   "", 0}),
    by_name);


// ---------------------------------------------------------------------------
// Kilonova: CMS's arguments and score, but the whole of stderr, trimmed, is
// the contestant's verdict: the task's message alone, never where a line
// differs. A judge fault leaves stdout empty ("Invalid score" there).

const Options kKilonova = args({"quillbridge.in", "quillbridge.ok", "quillbridge.out"});
const std::string kKilonovaUsage = usage_of(kilonova_help());

// Kept apart from Cms although the paths come in the same order, because the two want opposite
// things of standard error: there a second line for the admins where a line decided, here none.
class Kilonova : public ::testing::TestWithParam<AdapterRow> {};

// After the exact comparison come three checks on what a contestant would see of a verdict. They
// are passed over for judge faults, whose standard error names files and causes. The version row
// does go through them, with an empty standard error.
TEST_P(Kilonova, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    const harness::Result r = run_row(CHECKER_KILONOVA, GetParam(), {});
    // A verdict's standard error is one line, the task's message: nothing
    // Kilonova would show a contestant beyond it.
    if (r.status == 0 && !r.out.empty()) {
        // One line end, and that at the very end. For the empty standard error of the version row
        // both sides are equal as well: find gives npos, and size() - 1 wraps around to the same
        // value.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.find("ADMIN_MESSAGE"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("line "), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Kilonova,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kKilonova, "1.0\n", "Corect!!!\n", 0},
        AdapterRow{"correct_crlf", two_lines(of("ab\r\ncd\r\n")), kKilonova, "1.0\n", "Corect!!!\n", 0},
        // Where checker-cms adds an ADMIN_MESSAGE line, this one adds none.
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kKilonova, "0.0\n", "Gresit!\n", 0},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kKilonova, "0.0\n", "Fisier de iesire vid!\n", 0},
        AdapterRow{"output_empty", two_lines(of("")), kKilonova, "0.0\n", "Fisier de iesire vid!\n", 0},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kKilonova, "0.0\n", "Fisier de iesire vid!\n", 0},
        AdapterRow{"output_missing", two_lines(File::none()), kKilonova, "0.0\n", "Nu exista fisier de iesire!\n",
                   0},
        AdapterRow{"output_is_directory", two_lines(File::dir()), kKilonova, "0.0\n",
                   "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")},
                   kKilonova, "0.0\n", "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"output_hard_link_to_reference",
                   {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")}, kKilonova, "0.0\n",
                   "Nu exista fisier de iesire!\n", 0},
        AdapterRow{"count_zero_needs_no_reference", {of("1 0\n"), of(""), File::none()}, kKilonova, "1.0\n",
                   "Corect!!!\n", 0},
        // Kilonova's own paths, absolute, as it calls its checker.
        AdapterRow{"absolute_paths", two_lines(of("ab\ncX\n")),
                   args({"{dir}/quillbridge.in", "{dir}/quillbridge.ok", "{dir}/quillbridge.out"}), "0.0\n",
                   "Gresit!\n", 0},
        // Kilonova copies the output in from its store: a copy the checker
        // may not read is its doing.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kKilonova, 0755), "",
                   "checker fault: cannot read quillbridge.out: Permission denied\n", 1},
        // Judge faults: exit 1, nothing on stdout, even with the output missing too.
        AdapterRow{"input_invalid", {of("1 x\n"), of("ab\n"), of("ab\n")}, kKilonova, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"input_missing", {File::none(), of("ab\n"), of("ab\n")}, kKilonova, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"input_invalid_output_missing", {of("garbage\n"), File::none(), of("ab\n")}, kKilonova, "",
                   "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"reference_missing", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "nowhere.ok", "quillbridge.out"}), "",
                   "judge fault: the reference nowhere.ok is missing or cannot be read\n", 1},
        AdapterRow{"reference_missing_output_missing", two_lines(File::none()),
                   args({"quillbridge.in", "nowhere.ok", "quillbridge.out"}), "",
                   "judge fault: the reference nowhere.ok is missing or cannot be read\n", 1},
        AdapterRow{"descriptor_limit_at_reference", two_lines(of("ab\ncd\n")),
                   with_limit(kKilonova, RLIMIT_NOFILE, 5), "",
                   "checker fault: cannot read quillbridge.ok: " + kNoFile + "\n", 1},
        // Argument errors: Kilonova passes three paths, never a task type.
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")), args({"quillbridge.in", "quillbridge.ok"}), "",
                   kKilonovaUsage, 1},
        AdapterRow{"task_type_refused", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.out", "batch"}), "", kKilonovaUsage, 1},
        AdapterRow{"no_arguments", two_lines(of("ab\ncd\n")), args({}), "", kKilonovaUsage, 1},
        // A score that cannot be written is no score; the message goes first.
        AdapterRow{"stdout_full", two_lines(of("ab\ncd\n")), stdout_to(kKilonova, "/dev/full"), "", "Corect!!!\n",
                   1},
        AdapterRow{"stderr_full", two_lines(of("ab\ncX\n")), stderr_to(kKilonova, "/dev/full"), "", "", 1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-kilonova quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);
// ---------------------------------------------------------------------------
// Kattis / DOMjudge: INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGS...] < TEAM_OUTPUT;
// exit 42 or 43, judgemessage.txt and teammessage.txt, never score.txt.

const Options kKattis =
    with_stdin(args({"quillbridge.in", "quillbridge.ok", "feedback"}), Stdin::from_file("quillbridge.out"));

// The pair of files that a verdict leaves, in the order in which run_row has to find them. The
// first argument is for the judges, with the points and the deciding line; the second is the
// message alone, with nothing of the reference in it.
Files feedback(std::string judges, std::string team)
{
    return {{"feedback/judgemessage.txt", std::move(judges)}, {"feedback/teammessage.txt", std::move(team)}};
}
// As run_row compares the whole list, expecting this one file also says that neither
// judgemessage.txt nor teammessage.txt was written: a judge fault must show the team nothing.
Files judge_error(std::string cause) { return {{"feedback/judgeerror.txt", std::move(cause)}}; }

// Holds its line end. The testlib and ejudge rows put "FAIL " in front of it. The infoarena row
// and the one for testlib's result file, whose texts carry no line end, drop the last character
// with substr.
const std::string kInvalidInput =
    "judge fault: the input quillbridge.in is missing or does not begin with two 32-bit integers\n";

// Rows of this suite give the team's output by standard input, so two_lines(File::none()) with a
// pipe is a complete test, and quillbridge.out matters just where the options redirect it.
class Kattis : public ::testing::TestWithParam<AdapterRow> {};

// Both streams are empty for a verdict in this protocol. Its text is in the feedback files, so the
// row's list of files carries the main part of the check.
TEST_P(Kattis, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    // The feedback directory is made beforehand because the adapter is not expected to make one:
    // the row with a directory called nowhere wants a write error.
    run_row(CHECKER_KATTIS, GetParam(), {"feedback"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Kattis,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kKattis, "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"feedback_dir_with_slash", two_lines(of("ab\ncd\n")),
                   with_stdin(args({"quillbridge.in", "quillbridge.ok", "feedback/"}),
                              Stdin::from_file("quillbridge.out")),
                   "", "", 42, feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"absolute_paths", two_lines(of("ab\ncd\n")),
                   with_stdin(args({"{dir}/quillbridge.in", "{dir}/quillbridge.ok", "{dir}/feedback"}),
                              Stdin::from_file("quillbridge.out")),
                   "", "", 42, feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"validator_flags_ignored", two_lines(of("ab\ncd\n")),
                   with_stdin(args({"quillbridge.in", "quillbridge.ok", "feedback", "case_sensitive",
                                    "space_change_sensitive"}),
                              Stdin::from_file("quillbridge.out")),
                   "", "", 42, feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kKattis, "", "", 43,
                   feedback("0 Gresit!\nline 2 differs at character 2\n  reference: \"cd\"\n  output:    \"cX\"\n",
                            "Gresit!\n")},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kKattis, "", "", 43,
                   feedback("0 Fisier de iesire vid!\nline 2: the output has no such line\n  reference: \"cd\"\n"
                            "  output:    (none)\n",
                            "Fisier de iesire vid!\n")},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kKattis, "", "", 43,
                   feedback("0 Fisier de iesire vid!\nline 1: the output line has 100 characters or more (its first "
                            "99 are shown)\n  reference: \"ab\"\n  output:    \"" +
                                std::string(30, 'x') + "\"...\n",
                            "Fisier de iesire vid!\n")},
        // The team's output through a pipe, more than the pipe holds at once.
        AdapterRow{"pipe_correct", kManyTest, with_stdin(kKattis, Stdin::piped(kManyLines)), "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"pipe_wrong_on_last_line", kManyTest,
                   with_stdin(kKattis, Stdin::piped(kManyLines.substr(0, kManyLines.size() - 2) + "X\n")), "", "",
                   43,
                   feedback("0 Gresit!\nline 50000 differs at character 10\n  reference: \"line 49999\"\n"
                            "  output:    \"line 4999X\"\n",
                            "Gresit!\n")},
        AdapterRow{"pipe_empty", two_lines(File::none()), with_stdin(kKattis, Stdin::piped("")), "", "", 43,
                   feedback("0 Fisier de iesire vid!\nline 1: the output has no such line\n  reference: \"ab\"\n"
                            "  output:    (none)\n",
                            "Fisier de iesire vid!\n")},
        // A pipe that its maker left non-blocking is waited on.
        AdapterRow{"pipe_nonblocking", kManyTest, with_stdin(kKattis, Stdin::piped_nonblocking(kManyLines)), "", "",
                   42, feedback("10 Corect!!!\n", "Corect!!!\n")},
        // Written in pieces with writes of no bytes between them, inside
        // lines too; on Windows, messages through a message-mode pipe, some
        // longer than a read, some empty.
        AdapterRow{"pipe_empty_writes_inside_lines", two_lines(File::none()),
                   with_stdin(kKattis, Stdin::in_messages("ab\ncd\n", 1, true)), "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"pipe_messages_longer_than_a_read", kManyTest,
                   with_stdin(kKattis, Stdin::in_messages(kManyLines, 5000, false)), "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"pipe_messages_wrong_on_last_line", kManyTest,
                   with_stdin(kKattis, Stdin::in_messages(kManyLines.substr(0, kManyLines.size() - 2) + "X\n", 5000, true)),
                   "", "", 43,
                   feedback("0 Gresit!\nline 50000 differs at character 10\n  reference: \"line 49999\"\n"
                            "  output:    \"line 4999X\"\n",
                            "Gresit!\n")},
        // Standard input that is neither a file nor a pipe is no output.
        AdapterRow{"stdin_a_device", two_lines(File::none()), with_stdin(kKattis, Stdin::none()), "", "", 43,
                   feedback("0 Nu exista fisier de iesire!\n", "Nu exista fisier de iesire!\n")},
        // One that was closed is the grader's fault, as is one no read can
        // take bytes from: it gave no output. The file opened first must
        // not take its place (here the input, whose bytes after the first
        // read are the answer).
        AdapterRow{"stdin_closed", {of(kInputWithAnswerAfterFirstRead), File::none(), of("ab\n")},
                   with_stdin(kKattis, Stdin::closed_at_start()), "", "", 1, judge_error(kNoStdin)},
        AdapterRow{"stdin_a_directory", two_lines(File::none()), with_stdin(kKattis, Stdin::from_file(".")), "",
                   "", 1, judge_error(kNoStdin)},
        // The grader captured the team's output itself: the answer file
        // redirected there, as the grader's tools check each answer, is
        // an output like any other.
        AdapterRow{"stdin_is_the_answer_file", two_lines(File::none()),
                   with_stdin(kKattis, Stdin::from_file("quillbridge.ok")), "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n")},
        AdapterRow{"answer_link_followed", {of("1 1\n"), of("1 1\n"), File::link_to("quillbridge.in")}, kKattis, "",
                   "", 42, feedback("10 Corect!!!\n", "Corect!!!\n")},
        // Judge faults: exit 1, the cause in judgeerror.txt alone (DOMjudge
        // appends it and standard error to judgemessage.txt), nothing for
        // the team.
        AdapterRow{"input_invalid", {of("x\n"), of("ab\n"), of("ab\n")}, kKattis, "", "", 1,
                   judge_error(kInvalidInput)},
        AdapterRow{"answer_missing", {of("1 1\n"), of("ab\n"), File::none()}, kKattis, "", "", 1,
                   judge_error("judge fault: the reference quillbridge.ok is missing or cannot be read\n")},
        // ... even with no team output at all.
        AdapterRow{"stdin_a_device_input_invalid", {of("x\n"), File::none(), of("ab\n")},
                   with_stdin(kKattis, Stdin::none()), "", "", 1, judge_error(kInvalidInput)},
        AdapterRow{"stdin_a_device_answer_missing", {of("1 1\n"), File::none(), File::none()},
                   with_stdin(kKattis, Stdin::none()), "", "", 1,
                   judge_error("judge fault: the reference quillbridge.ok is missing or cannot be read\n")},
        AdapterRow{"descriptor_limit_at_team_output", two_lines(of("ab\ncd\n")),
                   with_limit(kKattis, RLIMIT_NOFILE, 4), "", "", 1,
                   judge_error("checker fault: cannot read standard input: " + kNoFile + "\n")},
        AdapterRow{"descriptor_limit_at_answer", two_lines(of("ab\ncd\n")), with_limit(kKattis, RLIMIT_NOFILE, 5),
                   "", "", 1, judge_error("checker fault: cannot read quillbridge.ok: " + kNoFile + "\n")},
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")),
                   with_stdin(args({"quillbridge.in", "quillbridge.ok"}), Stdin::from_file("quillbridge.out")), "",
                   usage_of(kattis_help()), 1},
        // Feedback that cannot be written is no verdict; when judgeerror.txt
        // cannot be written either, standard error is left.
        AdapterRow{"feedback_dir_missing", two_lines(of("ab\ncd\n")),
                   with_stdin(args({"quillbridge.in", "quillbridge.ok", "nowhere"}),
                              Stdin::from_file("quillbridge.out")),
                   "",
                   "judge fault: cannot write nowhere/judgemessage.txt: " + kNoPath +
                       "\njudge fault: cannot write nowhere/judgeerror.txt: " + kNoPath + "\n",
                   1},
        AdapterRow{"feedback_dir_missing_input_invalid", {of("x\n"), of("ab\n"), of("ab\n")},
                   with_stdin(args({"quillbridge.in", "quillbridge.ok", "nowhere"}),
                              Stdin::from_file("quillbridge.out")),
                   "", kInvalidInput + "judge fault: cannot write nowhere/judgeerror.txt: " + kNoPath + "\n", 1},
        // A feedback file that is there and is no regular file is never
        // opened so that it could block, nor followed.
        AdapterRow{"feedback_file_a_fifo", two_lines(of("ab\ncd\n")), kKattis, "", "", 1,
                   judge_error("judge fault: cannot write feedback/judgemessage.txt: " + kNotRegular + "\n"),
                   {{"feedback/judgemessage.txt", File::pipe()}}},
        AdapterRow{"feedback_file_a_link", two_lines(of("ab\ncd\n")), kKattis, "", "", 1,
                   {{"feedback/judgeerror.txt",
                     "judge fault: cannot write feedback/teammessage.txt: " + kNotRegular + "\n"},
                    {"feedback/judgemessage.txt", "10 Corect!!!\n"}},
                   {{"feedback/teammessage.txt", File::link_to("../elsewhere")}}},
        // The directory itself may be a link.
        AdapterRow{"feedback_dir_a_link", two_lines(of("ab\ncd\n")),
                   with_args(kKattis, {"quillbridge.in", "quillbridge.ok", "linked"}), "", "", 42,
                   feedback("10 Corect!!!\n", "Corect!!!\n"), {{"linked", File::link_to("feedback")}}},
        AdapterRow{"feedback_dir_in_japanese", two_lines(of("ab\ncd\n")),
                   with_args(kKattis, {"quillbridge.in", "quillbridge.ok", "試験"}), "", "", 42,
                   {{"試験/judgemessage.txt", "10 Corect!!!\n"}, {"試験/teammessage.txt", "Corect!!!\n"}},
                   {{"試験", File::dir()}}},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-kattis quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// The example problem package's tests, by their input files.
std::vector<std::string> package_inputs()
{
    std::vector<std::string> inputs;
    // Goes down into subdirectories, so tests may be sorted into folders under data.
    // EXAMPLE_PACKAGE has to be a string literal, since it is joined to "/data" by standing next
    // to it.
    for (const auto& e : std::filesystem::recursive_directory_iterator(EXAMPLE_PACKAGE "/data"))
        if (e.path().extension() == ".in")
            inputs.push_back(e.path().string());
    // A directory is walked in no set order; sorted, the tests run and are reported in the same
    // order from one machine to the next.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The example problem package: each test's answer, given as a team's
// output on standard input the way the grader's tools check answers
// (redirected from the answer file itself), is accepted.
TEST(KattisPackage, AcceptsEachAnswer)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> inputs = package_inputs();
    // Without this, a package that holds no inputs would leave the loop with nothing to do, and
    // the test would pass.
    ASSERT_FALSE(inputs.empty());
    for (const auto& in : inputs) {
        // The answer lies beside its input under the same name: a.in goes with a.ans. The path
        // built here is a temporary, so replacing its extension leaves the input's own name as it
        // was.
        const std::string ans = fs::path(in).replace_extension(".ans").string();
        // New for each test, so that the judgemessage.txt read below can come from this run alone.
        harness::TempDir dir;
        harness::make(dir.path(), "feedback", File::dir());
        // The answer file is passed as the reference and redirected as the output as well. That
        // must not be taken for an output that is the reference, the way a hard link is in the CMS
        // rows; in run_verdict it is output_from_grader that turns this comparison of files off.
        const harness::Result r = harness::run(
            CHECKER_KATTIS, dir.path(),
            with_stdin(args({in, ans, dir.path() + "/feedback"}), Stdin::from_file(ans)));
        EXPECT_EQ(r.status, 42) << in << ": " << r.err;
        // Read back besides the status, so that an acceptance with the wrong text is caught too.
        EXPECT_EQ(harness::read_file(dir.path() + "/feedback/judgemessage.txt"), "10 Corect!!!\n") << in;
    }
}

// The program the build made from one of the package's sources.
std::string package_program(const std::filesystem::path& source)
{
    // Keeps the source's place inside the package and drops its extension:
    // submissions/accepted/a.cpp becomes submissions/accepted/a under PACKAGE_PROGRAMS. The build
    // must lay out its programs in the same tree. Two sources in one folder that differ just in
    // their extension would map to the same program.
    return (std::filesystem::path(PACKAGE_PROGRAMS) / std::filesystem::relative(source, EXAMPLE_PACKAGE))
        .replace_extension()
        .string();
}
// Computed during static initialisation, so an error thrown by std::filesystem::relative would end
// the program before the first test runs.
const std::string kInputValidator = package_program(EXAMPLE_PACKAGE "/input_validators/quillbridge.cpp");

// The input validator takes each of the package's test inputs (exit 42).
TEST(KattisPackage, InputValidatorTakesEachInput)
{
    const std::vector<std::string> inputs = package_inputs();
    // Guards against a loop over nothing, as in the test of the answers.
    ASSERT_FALSE(inputs.empty());
    for (const auto& in : inputs) {
        harness::TempDir dir;
        // The empty options stand for no arguments: the validator is given the test on standard
        // input alone, and the directory is just a place to run in.
        const harness::Result r = harness::run(kInputValidator, dir.path(), with_stdin({}, Stdin::from_file(in)));
        // Does not stop the loop, so one run names all the inputs that are refused, with the
        // reason the validator gave.
        EXPECT_EQ(r.status, 42) << in << ": " << r.err;
    }
}

// ... and refuses (exit 43, the reason on stderr) an input that breaks
// one rule of the format.
struct ValidatorRow {
    const char* name;
    // Sent through a pipe as it stands, so a missing last line end or a lone CR reaches the
    // validator unchanged.
    std::string input;
    // Names the offset, counted from 0, at which the validator stops, so a wrong reason or a wrong
    // place fails the row even when the status is right.
    std::string stderr_bytes;
};
// The overload for this row type, found by its namespace like the one for AdapterRow.
void PrintTo(const ValidatorRow& row, std::ostream* os) { *os << row.name; }

// A suite apart from KattisPackage, because GoogleTest wants all tests of one suite to share a
// fixture class, and that one is made of plain TESTs.
class InputValidator : public ::testing::TestWithParam<ValidatorRow> {};

// Checks both the status and the exact text: 43 alone would also let pass a validator that refuses
// the input for some other reason.
TEST_P(InputValidator, RefusesABrokenRule)
{
    harness::TempDir dir;
    const harness::Result r =
        harness::run(kInputValidator, dir.path(), with_stdin({}, Stdin::piped(GetParam().input)));
    // The input is escaped in the report because it holds line ends, and in one row a CR, which a
    // terminal would not show as such.
    EXPECT_EQ(r.status, 43) << harness::escape(GetParam().input);
    EXPECT_EQ(r.err, GetParam().stderr_bytes);
}

// Five words of 19 letters and one of 20, one space apart: 100 characters.
const std::string kWords100 = std::string(20, 'a') + (" " + std::string(19, 'b')) + (" " + std::string(19, 'c')) +
                              (" " + std::string(19, 'd')) + (" " + std::string(19, 'e'));

// How the offsets come about: in the first row the two full lines take bytes 0 to 6 and "1 1"
// takes 7 to 9, so the missing line end is met at byte 10. In the last row kWords100 is 20 letters
// and four times a space and 19 letters, 100 characters. With 4 bytes for the first line, one for
// the words' line end and 4 for the question's line, that makes 109. A number out of range is
// reported after its digits, as in "0 0", byte 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, InputValidator,
    ::testing::Values(
        ValidatorRow{"no_line_end_at_the_end", "1 1\nab\n1 1", "byte 10: expected the end of the line\n"},
        ValidatorRow{"lone_cr", "1 0\rab\n", "byte 4: expected the end of the line\n"},
        ValidatorRow{"empty_line_after_the_end", "1 0\nab\n\n", "byte 7: expected the end of the input\n"},
        ValidatorRow{"leading_zero", "01 0\nab\n", "byte 0: n has a leading zero\n"},
        ValidatorRow{"no_words", "0 0\n\n", "byte 1: n is below 1\n"},
        ValidatorRow{"too_many_questions", "1 1001\nab\n", "byte 6: q is above 1000\n"},
        ValidatorRow{"two_spaces", "2 0\nab  cd\n", "byte 7: expected a word of 1 to 20 letters a-z\n"},
        ValidatorRow{"space_at_line_end", "1 0\nab \n", "byte 6: expected the end of the line\n"},
        ValidatorRow{"capital_letter", "1 0\nAb\n", "byte 4: expected a word of 1 to 20 letters a-z\n"},
        ValidatorRow{"word_of_21_letters", "1 0\n" + std::string(21, 'a') + "\n",
                     "byte 25: expected a word of 1 to 20 letters a-z\n"},
        ValidatorRow{"fewer_words_than_n", "3 0\nab cd\n", "byte 9: expected one space\n"},
        ValidatorRow{"r_before_l", "2 1\nab cd\n2 1\n", "byte 13: r is below 2\n"},
        ValidatorRow{"r_past_the_row", "2 1\nab cd\n1 3\n", "byte 13: r is above 2\n"},
        ValidatorRow{"fewer_questions_than_q", "2 2\nab cd\n1 2\n", "byte 14: expected l\n"},
        ValidatorRow{"answer_of_100_characters", "5 1\n" + kWords100 + "\n1 5\n",
                     "byte 109: the words l to r are more than 99 characters long\n"}),
    by_name);

// The package's submissions judged as its grader judges them: each one,
// built, runs on each test's input, and checker-kattis judges what it
// wrote. One in accepted/ is accepted (42) on every test, one in
// wrong_answer/ rejected (43) on one at least; no run is a judge error.
TEST(KattisPackage, JudgesEachSubmissionAsItsFolderSays)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> inputs = package_inputs();
    ASSERT_FALSE(inputs.empty());
    // The loop variable is a std::string made from the literals, since the folder is joined to a
    // path with + below, and two character pointers cannot be added.
    for (const std::string folder : {"accepted", "wrong_answer"}) {
        std::vector<fs::path> sources;
        for (const auto& e : fs::directory_iterator(EXAMPLE_PACKAGE "/submissions/" + folder))
            sources.push_back(e.path());
        // Checked per folder, so that accepted/ or wrong_answer/ without sources fails instead of
        // passing with nothing judged.
        ASSERT_FALSE(sources.empty()) << folder;
        for (const auto& source : sources) {
            // Counts over all tests of one submission. The folder's claim can be judged no earlier
            // than after the last test, as a wrong submission may well pass some of them.
            int rejected = 0;
            // Collects the status and the judges' message for each input, to be printed if the
            // count turns out wrong.
            std::string seen;
            for (const auto& in : inputs) {
                const std::string ans = fs::path(in).replace_extension(".ans").string();
                // One directory serves both runs on this input: the submission's, and then the
                // checker's, whose standard input is the team.out written there.
                harness::TempDir dir;
                harness::make(dir.path(), "feedback", File::dir());
                // The submission gets the test on standard input, and what it prints is taken from
                // the result, so it needs no knowledge of file names.
                const harness::Result team =
                    harness::run(package_program(source), dir.path(), with_stdin({}, Stdin::from_file(in)));
                // A submission that fails to run has no output to judge, so the test stops here.
                // Counting it as rejected would let a program in wrong_answer/ that does not even
                // start pass as intended.
                ASSERT_EQ(team.status, 0) << source << " on " << in << ": " << team.err;
                // The captured bytes go to a file first, so that the checker's standard input is a
                // regular file holding just what the submission wrote.
                harness::write_file(dir.path() + "/team.out", team.out);
                const harness::Result r = harness::run(
                    CHECKER_KATTIS, dir.path(),
                    with_stdin(args({in, ans, dir.path() + "/feedback"}), Stdin::from_file(dir.path() + "/team.out")));
                // Another status, such as 1 for a judge fault, would point at the package or the
                // checker and say nothing about the submission, so it is not counted either way.
                ASSERT_TRUE(r.status == 42 || r.status == 43) << source << " on " << in << ": " << r.err;
                rejected += r.status == 43;
                seen += "  " + in + ": " + std::to_string(r.status) + ", " +
                        harness::escape(harness::read_file(dir.path() + "/feedback/judgemessage.txt")) + "\n";
            }
            // An accepted program must pass everywhere, while a single rejection is enough for a
            // wrong one: nothing here says on which test it has to fail.
            if (folder == "accepted")
                EXPECT_EQ(rejected, 0) << source << "\n" << seen;
            else
                EXPECT_GT(rejected, 0) << source << "\n" << seen;
        }
    }
}

// ---------------------------------------------------------------------------
// testlib: INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]; exit 0, 1, 2 or 3.

const Options kTestlib = args({"quillbridge.in", "quillbridge.out", "quillbridge.ok"});
Options result_file(std::vector<std::string> extra)
{
    Options o = kTestlib;
    o.args.insert(o.args.end(), extra.begin(), extra.end());
    return o;
}
std::string xml(const std::string& outcome, const std::string& message)
{
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"" + outcome + "\">" + message +
           "</result>\n";
}
const std::string kTestlibUsage = usage_of(testlib_help());
// What testlib writes to standard error when the message went to a file.
const std::string kSeeFile = "\nSee file to check exit message\n";

// Separate from Ejudge, which shares the texts but not the statuses, the result file or the limit
// on the number of arguments.
class Testlib : public ::testing::TestWithParam<AdapterRow> {};

TEST_P(Testlib, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    // The directory sub is where the rows have the result file written, and one that paths can
    // pass through as sub/../ does. The directory nowhere is not made, so that a result file there
    // cannot be written.
    run_row(CHECKER_TESTLIB, GetParam(), {"sub"});
}

// In appes_path_with_testlib_brackets the bytes 0x0b and 0x11 become ( and ) in testlib_printable,
// and after that testlib_xml_escaped turns the 0x01 between them into a dot; the other way round
// the brackets would be dots as well. In appes_fail_escaped the bytes 0x01 and tab give two dots
// in front of the one in ".ok". With a result file, standard error has kSeeFile and no word for
// the class, unless the file cannot be written: then it has FAIL and the cause, with status 3.
INSTANTIATE_TEST_SUITE_P(
    Rows, Testlib,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kTestlib, "", "ok Corect!!!\n", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kTestlib, "", "wrong answer Gresit!\n", 1},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kTestlib, "",
                   "wrong output format Fisier de iesire vid!\n", 2},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kTestlib, "",
                   "wrong output format Fisier de iesire vid!\n", 2},
        AdapterRow{"output_missing", two_lines(File::none()), kTestlib, "",
                   "wrong output format Nu exista fisier de iesire!\n", 2},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")},
                   kTestlib, "", "wrong output format Nu exista fisier de iesire!\n", 2},
        AdapterRow{"output_hard_link_to_answer", {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")},
                   kTestlib, "", "wrong output format Nu exista fisier de iesire!\n", 2},
        AdapterRow{"answer_link_followed", {of("1 1\n"), of("1 1\n"), File::link_to("quillbridge.in")}, kTestlib, "",
                   "ok Corect!!!\n", 0},
        AdapterRow{"output_same_path_as_answer", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.ok"}), "", "ok Corect!!!\n", 0},
        // --testset and --group are taken out wherever they stand.
        AdapterRow{"testset_and_group_anywhere", two_lines(of("ab\ncX\n")),
                   args({"--testset", "t", "quillbridge.in", "--group", "", "quillbridge.out", "quillbridge.ok",
                         "sub/result", "--group", "g", "-appes"}),
                   "", kSeeFile, 1, {{"sub/result", xml("wrong-answer", "Gresit!")}}},
        AdapterRow{"testset_without_name", two_lines(of("ab\ncd\n")), result_file({"--testset"}), "",
                   "FAIL Expected non-empty testset after --testset command line parameter\n", 3},
        AdapterRow{"testset_empty_name", two_lines(of("ab\ncd\n")), result_file({"--testset", ""}), "",
                   "FAIL Expected non-empty testset after --testset command line parameter\n", 3},
        AdapterRow{"group_without_name", two_lines(of("ab\ncd\n")), result_file({"--group"}), "",
                   "FAIL Expected group after --group command line parameter\n", 3},
        AdapterRow{"paths_through_a_subdirectory", two_lines(of("ab\ncd\n")),
                   args({"sub/../quillbridge.in", "./quillbridge.out", "{dir}/sub/../quillbridge.ok"}), "",
                   "ok Corect!!!\n", 0},
        // Fail: exit 3.
        AdapterRow{"input_invalid", {of("1\n"), of("ab\n"), of("ab\n")}, kTestlib, "", "FAIL " + kInvalidInput, 3},
        AdapterRow{"answer_cannot_be_opened", {of("1 1\n"), of("ab\n"), File::dir()}, kTestlib, "",
                   "FAIL judge fault: the reference quillbridge.ok is missing or cannot be read\n", 3},
        // testlib fails a missing answer file whatever the count.
        AdapterRow{"answer_missing_count_zero", {of("1 0\n"), of(""), File::none()}, kTestlib, "",
                   "FAIL judge fault: the reference quillbridge.ok is missing or cannot be read\n", 3},
        AdapterRow{"output_missing_input_invalid", {of("1\n"), File::none(), of("ab\n")}, kTestlib, "",
                   "FAIL " + kInvalidInput, 3},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit(kTestlib, RLIMIT_NOFILE, 4),
                   "", "FAIL checker fault: cannot read quillbridge.out: " + kNoFile + "\n", 3},
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")), args({"quillbridge.in", "quillbridge.out"}), "",
                   kTestlibUsage, 3},
        AdapterRow{"sixth_argument_not_appes", two_lines(of("ab\ncd\n")), result_file({"sub/result", "-x"}), "",
                   kTestlibUsage, 3},
        AdapterRow{"appes_without_result_file", two_lines(of("ab\ncd\n")), result_file({"-appes"}), "",
                   kTestlibUsage, 3},
        AdapterRow{"too_many_arguments", two_lines(of("ab\ncd\n")), result_file({"sub/result", "-appes", "x"}), "",
                   kTestlibUsage, 3},
        // A result file takes the message alone, no class word, no line end.
        AdapterRow{"result_file", two_lines(of("ab\ncX\n")), result_file({"sub/result"}), "", kSeeFile, 1,
                   {{"sub/result", "Gresit!"}}},
        AdapterRow{"result_file_fail", {of("1\n"), of("ab\n"), of("ab\n")}, result_file({"sub/result"}), "",
                   kSeeFile, 3, {{"sub/result", kInvalidInput.substr(0, kInvalidInput.size() - 1)}}},
        AdapterRow{"appes_accepted", two_lines(of("ab\ncd\n")), result_file({"sub/result", "-appes"}), "", kSeeFile,
                   0, {{"sub/result", xml("accepted", "Corect!!!")}}},
        AdapterRow{"appes_upper_case", two_lines(of("ab\ncd\n")), result_file({"sub/result", "-APPES"}), "",
                   kSeeFile, 0, {{"sub/result", xml("accepted", "Corect!!!")}}},
        AdapterRow{"appes_wrong_answer", two_lines(of("ab\ncX\n")), result_file({"sub/result", "-appes"}), "",
                   kSeeFile, 1, {{"sub/result", xml("wrong-answer", "Gresit!")}}},
        AdapterRow{"appes_presentation_error", two_lines(File::none()), result_file({"sub/result", "-appes"}), "",
                   kSeeFile, 2, {{"sub/result", xml("presentation-error", "Nu exista fisier de iesire!")}}},
        // testlib's escaping: four entities, control bytes as '.', the rest as it is.
        AdapterRow{"appes_fail_escaped", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a&b<\"c\">'\x01\t.ok", "sub/result", "-appes"}), "",
                   kSeeFile, 3,
                   {{"sub/result", xml("fail", "judge fault: the reference a&amp;b&lt;&quot;c&quot;&gt;'...ok is "
                                               "missing or cannot be read")}}},
        // testlib shows a 0x0b and a 0x11 after it, one of each, as ( and ).
        AdapterRow{"path_with_testlib_brackets", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x0b\x0c\r\x10\x11z.ok"}), "",
                   "FAIL judge fault: the reference a(\x0c\r\x10)z.ok is missing or cannot be read\n", 3},
        AdapterRow{"path_with_testlib_brackets_reversed", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x11" "b\x0b" "c.ok"}), "",
                   "FAIL judge fault: the reference a\x11" "b\x0b" "c.ok is missing or cannot be read\n", 3},
        AdapterRow{"path_with_testlib_bracket_twice", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x0b" "b\x0b" "c\x11.ok"}), "",
                   "FAIL judge fault: the reference a\x0b" "b\x0b" "c\x11.ok is missing or cannot be read\n", 3},
        AdapterRow{"path_with_testlib_brackets_in_result_file", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x0b" "b\x11.ok", "sub/result"}), "", kSeeFile, 3,
                   {{"sub/result", "judge fault: the reference a(b).ok is missing or cannot be read"}}},
        AdapterRow{"appes_path_with_testlib_brackets", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x0b\x01\x11&.ok", "sub/result", "-appes"}), "",
                   kSeeFile, 3,
                   {{"sub/result", xml("fail", "judge fault: the reference a(.)&amp;.ok is missing or cannot be read")}}},
        AdapterRow{"result_file_path_with_testlib_brackets", two_lines(of("ab\ncd\n")),
                   result_file({"nowhere\x0b/\x11result"}), "",
                   "FAIL cannot write nowhere(/)result: " + kNoPath + "\n", 3},
        AdapterRow{"result_file_cannot_be_written", two_lines(of("ab\ncd\n")), result_file({"nowhere/result"}), "",
                   "FAIL cannot write nowhere/result: " + kNoPath + "\n", 3},
        // A result file that is there and is no regular file is refused
        // without blocking: a FIFO, a directory, a console's name.
        AdapterRow{"result_file_a_fifo", two_lines(of("ab\ncd\n")), result_file({"sub/result"}), "",
                   "FAIL cannot write sub/result: " + kNotRegular + "\n", 3, {}, {{"sub/result", File::pipe()}}},
        AdapterRow{"result_file_a_console_name", two_lines(of("ab\ncd\n")), result_file({"CON"}), "",
                   "FAIL cannot write CON: " + kNotRegular + "\n", 3, {}, {{"CON", File::dir()}}},
        // Its graders copy the contestant's output into place: a copy the
        // checker may not read is theirs.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kTestlib, 0755), "",
                   "FAIL checker fault: cannot read quillbridge.out: Permission denied\n", 3},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-testlib quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// infoarena: no arguments, fixed names; the points alone on stdout, the
// message (1 to 100 bytes) on stderr.

class Infoarena : public ::testing::TestWithParam<AdapterRow> {};

// The length of the message is checked beyond the comparison with the row, so a new row with a
// message of more than 100 bytes fails here even if its expected text agrees with the program.
TEST_P(Infoarena, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    const harness::Result r = run_row(CHECKER_INFOARENA, GetParam(), {});
    const std::string& points = GetParam().stdout_bytes;
    // The row's wanted output decides whether the rule applies: a judge fault wants no points, and
    // the version text is not a number, so both are passed over.
    if (!points.empty() && points.find_first_not_of("0123456789") == std::string::npos) {
        EXPECT_FALSE(r.err.empty());
        EXPECT_LE(r.err.size(), 100u);
    }
}

// Neither stream ends in a line end here, so the fault texts lose their last character; the
// version line keeps its own. input_invalid has 99999999999 as its count: read_int passes the
// 32-bit limit at the tenth digit, takes the last one without adding it, and fails, so the number
// cannot wrap into a valid count. An unreadable output is a 0 here and a fault for CMS, as the
// contestant's program itself wrote the file.
INSTANTIATE_TEST_SUITE_P(
    Rows, Infoarena,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), {}, "10", "Corect!!!", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), {}, "0", "Gresit!", 0},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), {}, "0", "Fisier de iesire vid!", 0},
        AdapterRow{"output_missing", two_lines(File::none()), {}, "0", "Nu exista fisier de iesire!", 0},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")}, {}, "0",
                   "Nu exista fisier de iesire!", 0},
        // The contestant's program wrote the output in place: a file it
        // left unreadable is its own.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode({}, 0755), "0",
                   "Nu exista fisier de iesire!", 0},
        AdapterRow{"input_invalid", {of("1 99999999999\n"), of("ab\n"), of("ab\n")}, {}, "",
                   kInvalidInput.substr(0, kInvalidInput.size() - 1), 1},
        AdapterRow{"reference_missing", {of("1 1\n"), of("ab\n"), File::none()}, {}, "",
                   "judge fault: the reference quillbridge.ok is missing or cannot be read", 1},
        AdapterRow{"output_missing_reference_missing", {of("1 1\n"), File::none(), File::none()}, {}, "",
                   "judge fault: the reference quillbridge.ok is missing or cannot be read", 1},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit({}, RLIMIT_NOFILE, 4), "",
                   "checker fault: cannot read quillbridge.out: " + kNoFile, 1},
        AdapterRow{"arguments_ignored", two_lines(of("ab\ncd\n")), args({"quillbridge.in", "x"}), "10", "Corect!!!",
                   0},
        AdapterRow{"stdout_full", two_lines(of("ab\ncd\n")), stdout_to({}, "/dev/full"), "", "Corect!!!", 1},
        // The message goes first: when it fails, there are no points either.
        AdapterRow{"stderr_full", two_lines(of("ab\ncd\n")), stderr_to({}, "/dev/full"), "", "", 1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-infoarena quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// A copy under another name, as installed (quillbridge-checker-cms), gives
// that name in its version and usage lines; the build's copy its own (the
// tables above). Each row copies the program into the run's directory.

struct NamedRow {
    const char* name;
    // The path of the built program, taken from a CHECKER_ macro. It is the source of the copy and
    // is not run itself.
    const char* program;
    std::string called;  // the copy's name, ".exe" added for a Windows program
    // Passed on unchanged: "{dir}" is not filled in here as it is by run_row.
    std::vector<std::string> args;
    std::string stdout_bytes;
    std::string stderr_bytes;
    int status;
};

// Has a failing row shown by its name, as for the other row types.
void PrintTo(const NamedRow& row, std::ostream* os) { *os << row.name; }

// Has a row type of its own, since the program differs from row to row and no test files are laid
// out. The arguments in the table, --version, --help or too few paths, end the run before a file
// is needed.
class InstalledName : public ::testing::TestWithParam<NamedRow> {};

// What is under test is where the name comes from: the same program, copied under another name,
// must print that other name.
TEST_P(InstalledName, IsTheNameItWasCalledBy)
{
    const NamedRow& row = GetParam();
    harness::TempDir dir;
    const std::string program = row.program;
    // The length is tested first, so that size() - 4 cannot wrap around on a short path.
    const bool exe = program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
    // The suffix is added to the copy and not to the expected texts, so on Windows the program has
    // to leave .exe out of the name it prints.
    const std::string copy = dir.path() + "/" + row.called + (exe ? ".exe" : "");
    // copy_file takes the attributes over with the contents, so the copy can be run like its
    // source. It throws if the source is missing, which fails the row before anything is run.
    std::filesystem::copy_file(program, copy);
    const harness::Result r = harness::run(copy, dir.path(), row.args);
    // Three separate expectations, so that one failing does not hide the others.
    EXPECT_EQ(r.out, row.stdout_bytes);
    EXPECT_EQ(r.err, row.stderr_bytes);
    EXPECT_EQ(r.status, row.status);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InstalledName,
    ::testing::Values(
        NamedRow{"cms_version", CHECKER_CMS, "quillbridge-checker-cms", {"--version"},
                 "quillbridge-checker-cms quillbridge-checker " CHECKER_VERSION "\n", "", 0},
        NamedRow{"cms_help", CHECKER_CMS, "quillbridge-checker-cms", {"--help"},
                 help_of(cms_help(), "quillbridge-checker-cms"),
                 "", 0},
        NamedRow{"cms_too_few_arguments", CHECKER_CMS, "quillbridge-checker-cms", {"quillbridge.in"}, "",
                 usage_of(cms_help(), "quillbridge-checker-cms"), 1},
        NamedRow{"kilonova_version", CHECKER_KILONOVA, "quillbridge-checker-kilonova", {"--version"},
                 "quillbridge-checker-kilonova quillbridge-checker " CHECKER_VERSION "\n", "", 0},
        // A name of the grader's own choosing, as a grader that compiles the
        // single file gives it.
        NamedRow{"kattis_as_validator", CHECKER_KATTIS, "validator", {"--help"},
                 help_of(kattis_help(), "validator"), "", 0},
        NamedRow{"kattis_no_feedback_dir", CHECKER_KATTIS, "quillbridge-checker-kattis",
                 {"quillbridge.in", "quillbridge.ok"}, "",
                 usage_of(kattis_help(), "quillbridge-checker-kattis"), 1},
        NamedRow{"testlib_version", CHECKER_TESTLIB, "quillbridge-checker-testlib", {"--version"},
                 "quillbridge-checker-testlib quillbridge-checker " CHECKER_VERSION "\n", "", 0},
        NamedRow{"testlib_too_few_arguments", CHECKER_TESTLIB, "quillbridge-checker-testlib", {"a", "b"}, "",
                 usage_of(testlib_help(), "quillbridge-checker-testlib"), 3},
        NamedRow{"infoarena_help", CHECKER_INFOARENA, "quillbridge-checker-infoarena", {"--help"},
                 help_of(infoarena_help(), "quillbridge-checker-infoarena"), "", 0},
        NamedRow{"ejudge_too_few_arguments", CHECKER_EJUDGE, "quillbridge-checker-ejudge", {"a"}, "",
                 usage_of(ejudge_help(), "quillbridge-checker-ejudge"), 6},
        NamedRow{"hustoj_version", CHECKER_HUSTOJ, "quillbridge-checker-hustoj", {"--version"},
                 "quillbridge-checker-hustoj quillbridge-checker " CHECKER_VERSION "\n", "", 0},
        NamedRow{"lemon_help", CHECKER_LEMON, "quillbridge-checker-lemon", {"--help"},
                 help_of(lemon_help(), "quillbridge-checker-lemon"), "", 0},
        NamedRow{"syzoj_version", CHECKER_SYZOJ, "quillbridge-checker-syzoj", {"--version"},
                 "quillbridge-checker-syzoj quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// ejudge: as testlib's ejudge build; INPUT OUTPUT ANSWER [ARGS...]; exit 0,
// 5 wrong answer, 4 presentation error, 6 check failed.

const Options kEjudge = args({"quillbridge.in", "quillbridge.out", "quillbridge.ok"});
const std::string kEjudgeUsage = usage_of(ejudge_help());

class Ejudge : public ::testing::TestWithParam<AdapterRow> {};

// The expected texts are testlib's, so what sets this protocol apart in a row is mainly the
// status.
TEST_P(Ejudge, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    // No directory is made, as this protocol has no result file: standard error is the sole
    // carrier of the message, and the rows expect no files to be left.
    run_row(CHECKER_EJUDGE, GetParam(), {});
}

// A wrong answer is 5, an output that is missing or cannot be read far enough is 4, and a fault is
// 6. With a count of 0 and no answer file the rows still want 6, where CMS accepts:
// reference_always in RunRules asks run_verdict for the reference even then. When the output is
// missing too, the answer is still what is reported, since with test_first the output's absence is
// returned after the check of the reference.
INSTANTIATE_TEST_SUITE_P(
    Rows, Ejudge,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kEjudge, "", "ok Corect!!!\n", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kEjudge, "", "wrong answer Gresit!\n", 5},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kEjudge, "",
                   "wrong output format Fisier de iesire vid!\n", 4},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kEjudge, "",
                   "wrong output format Fisier de iesire vid!\n", 4},
        AdapterRow{"output_missing", two_lines(File::none()), kEjudge, "",
                   "wrong output format Nu exista fisier de iesire!\n", 4},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")},
                   kEjudge, "", "wrong output format Nu exista fisier de iesire!\n", 4},
        AdapterRow{"output_hard_link_to_answer", {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")},
                   kEjudge, "", "wrong output format Nu exista fisier de iesire!\n", 4},
        AdapterRow{"output_same_path_as_answer", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.ok"}), "", "ok Corect!!!\n", 0},
        // ejudge sets the output's mode itself: a permission refused is its doing.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kEjudge, 0755), "",
                   "FAIL checker fault: cannot read quillbridge.out: Permission denied\n", 6},
        // What ejudge passes after the answer with use_info and use_tgz.
        AdapterRow{"arguments_after_answer_ignored", two_lines(of("ab\ncX\n")),
                   args({"quillbridge.in", "quillbridge.out", "quillbridge.ok", "1.inf", "1.tgz", "work"}), "",
                   "wrong answer Gresit!\n", 5},
        AdapterRow{"testset_and_group_anywhere", two_lines(of("ab\ncd\n")),
                   args({"--testset", "t", "quillbridge.in", "quillbridge.out", "--group", "g", "quillbridge.ok"}), "",
                   "ok Corect!!!\n", 0},
        // Check failed: exit 6.
        AdapterRow{"input_invalid", {of("1\n"), of("ab\n"), of("ab\n")}, kEjudge, "", "FAIL " + kInvalidInput, 6},
        AdapterRow{"path_with_testlib_brackets", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "a\x0b" "b\x11.ok"}), "",
                   "FAIL judge fault: the reference a(b).ok is missing or cannot be read\n", 6},
        // As testlib's ejudge build: the answer is opened whatever the count.
        AdapterRow{"answer_missing_count_zero", {of("1 0\n"), of(""), File::none()}, kEjudge, "",
                   "FAIL judge fault: the reference quillbridge.ok is missing or cannot be read\n", 6},
        AdapterRow{"answer_missing_count_zero_output_missing", {of("1 0\n"), File::none(), File::none()}, kEjudge,
                   "", "FAIL judge fault: the reference quillbridge.ok is missing or cannot be read\n", 6},
        AdapterRow{"output_missing_input_invalid", {of("1\n"), File::none(), of("ab\n")}, kEjudge, "",
                   "FAIL " + kInvalidInput, 6},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit(kEjudge, RLIMIT_NOFILE, 4),
                   "", "FAIL checker fault: cannot read quillbridge.out: " + kNoFile + "\n", 6},
        AdapterRow{"testset_without_name", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "quillbridge.ok", "--testset"}), "",
                   "FAIL Expected non-empty testset after --testset command line parameter\n", 6},
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")), args({"quillbridge.in", "quillbridge.out"}), "",
                   kEjudgeUsage, 6},
        // The message is the verdict's only trace: lost, it is no verdict.
        AdapterRow{"stderr_full", two_lines(of("ab\ncd\n")), stderr_to(kEjudge, "/dev/full"), "", "", 6},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-ejudge quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// HUSTOJ: INPUT ANSWER OUTPUT; exit 0 accepts, 1 rejects, the message on
// stdout; no judge-error channel: a broken test rejects, the cause on stdout
// and stderr.

const Options kHustoj = args({"quillbridge.in", "quillbridge.ok", "quillbridge.out"});
const std::string kHustojUsage = usage_of(hustoj_help());

// Its rows pass the answer before the output, as CMS's do, and unlike those of testlib, ejudge and
// Lemon. Swapping the two would have the answer judged as the output.
class Hustoj : public ::testing::TestWithParam<AdapterRow> {};

// With just two statuses, a wrong answer and a broken test both give 1, so the rows depend on
// run_row comparing the two streams as well.
TEST_P(Hustoj, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    run_row(CHECKER_HUSTOJ, GetParam(), {});
}

// Also used by the Lemon rows. The name in it is the path as the adapter got it, which is why the
// testlib rows with odd paths and the SYZOJ rows spell out texts of their own.
const std::string kNoReference = "judge fault: the reference quillbridge.ok is missing or cannot be read\n";

// A rejected output has its message on standard output and nothing on standard error. A fault
// gives the same line on both, still with status 1. stdout_full is the case where a correct output
// gets 1: its message could not be written, and the row wants nothing on standard error either.
INSTANTIATE_TEST_SUITE_P(
    Rows, Hustoj,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kHustoj, "Corect!!!\n", "", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kHustoj, "Gresit!\n", "", 1},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kHustoj, "Fisier de iesire vid!\n", "", 1},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kHustoj, "Fisier de iesire vid!\n", "", 1},
        AdapterRow{"output_missing", two_lines(File::none()), kHustoj, "Nu exista fisier de iesire!\n", "", 1},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")},
                   kHustoj, "Nu exista fisier de iesire!\n", "", 1},
        AdapterRow{"output_hard_link_to_answer", {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")},
                   kHustoj, "Nu exista fisier de iesire!\n", "", 1},
        AdapterRow{"output_same_path_as_answer", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.ok"}), "Corect!!!\n", "", 0},
        // HUSTOJ makes the output file itself: a permission refused is its doing.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kHustoj, 0755),
                   "checker fault: cannot read quillbridge.out: Permission denied\n",
                   "checker fault: cannot read quillbridge.out: Permission denied\n", 1},
        AdapterRow{"absolute_paths", two_lines(of("ab\ncd\n")),
                   args({"{dir}/quillbridge.in", "{dir}/quillbridge.ok", "{dir}/quillbridge.out"}), "Corect!!!\n",
                   "", 0},
        // A broken test: rejected as well, the cause on both streams.
        AdapterRow{"input_invalid", {of("1 x\n"), of("ab\n"), of("ab\n")}, kHustoj, kInvalidInput, kInvalidInput,
                   1},
        AdapterRow{"answer_missing", {of("1 1\n"), of("ab\n"), File::none()}, kHustoj, kNoReference, kNoReference,
                   1},
        AdapterRow{"answer_missing_output_missing", {of("1 1\n"), File::none(), File::none()}, kHustoj,
                   kNoReference, kNoReference, 1},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit(kHustoj, RLIMIT_NOFILE, 4),
                   "checker fault: cannot read quillbridge.out: " + kNoFile + "\n",
                   "checker fault: cannot read quillbridge.out: " + kNoFile + "\n", 1},
        AdapterRow{"too_many_arguments", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.out", "x"}), "", kHustojUsage, 1},
        // An accepted output whose message cannot be written is not accepted.
        AdapterRow{"stdout_full", two_lines(of("ab\ncd\n")), stdout_to(kHustoj, "/dev/full"), "", "", 1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-hustoj quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// Lemon / LemonLime: INPUT OUTPUT ANSWER SCORE SCORE_FILE MESSAGE_FILE; the
// points into SCORE_FILE, the message into MESSAGE_FILE, exit 0; a judge
// fault exits 1 and writes no SCORE_FILE.

Options lemon(const char* score, const char* score_file = "score", const char* message_file = "message")
{
    return args({"quillbridge.in", "quillbridge.out", "quillbridge.ok", score, score_file, message_file});
}
const Options kLemon = lemon("10");
Files lemon_files(std::string message, std::string score)
{
    return {{"message", std::move(message)}, {"score", std::move(score)}};
}
const std::string kLemonUsage = usage_of(lemon_help());

class Lemon : public ::testing::TestWithParam<AdapterRow> {};

// Apart from the version row, standard output is expected to stay empty. The status is 0 for right
// and wrong alike, so the two files are what tells the verdicts apart.
TEST_P(Lemon, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    // No directory is made beforehand: score and message are created in the run's directory
    // itself, and "nowhere" has to be missing for the rows that need a failing write.
    run_row(CHECKER_LEMON, GetParam(), {});
}

// score_leading_zero shows that the score is read and printed again, "010" giving "10", and not
// copied. 2147483647 is the largest 32-bit int and is taken; one more is refused, as is a far
// longer number that would not fit 64 bits either. -1 is refused for its sign. When the score file
// cannot be written the message file is already there, and when the message file cannot be, no
// score is left.
INSTANTIATE_TEST_SUITE_P(
    Rows, Lemon,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), kLemon, "", "", 0, lemon_files("Corect!!!", "10")},
        // Written back in decimal: the grader's reader takes a leading 0 as octal.
        AdapterRow{"score_leading_zero", two_lines(of("ab\ncd\n")), lemon("010"), "", "", 0,
                   lemon_files("Corect!!!", "10")},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), kLemon, "", "", 0, lemon_files("Gresit!", "0")},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), kLemon, "", "", 0,
                   lemon_files("Fisier de iesire vid!", "0")},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), kLemon, "", "", 0,
                   lemon_files("Fisier de iesire vid!", "0")},
        AdapterRow{"output_missing", two_lines(File::none()), kLemon, "", "", 0,
                   lemon_files("Nu exista fisier de iesire!", "0")},
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("quillbridge.in"), of("1 1\n")}, kLemon,
                   "", "", 0, lemon_files("Nu exista fisier de iesire!", "0")},
        // The contestant's program wrote it in place: unreadable is its own.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode(kLemon, 0777), "", "", 0,
                   lemon_files("Nu exista fisier de iesire!", "0")},
        AdapterRow{"output_same_path_as_answer", two_lines(File::none()),
                   args({"quillbridge.in", "quillbridge.ok", "quillbridge.ok", "10", "score", "message"}), "", "", 0,
                   lemon_files("Corect!!!", "10")},
        // Judge faults: exit 1, the cause on stderr, no score.
        AdapterRow{"input_invalid", {of("1 x\n"), of("ab\n"), of("ab\n")}, kLemon, "", kInvalidInput, 1},
        AdapterRow{"answer_missing_output_missing", {of("1 1\n"), File::none(), File::none()}, kLemon, "",
                   kNoReference, 1},
        AdapterRow{"descriptor_limit_at_answer", two_lines(of("ab\ncd\n")), with_limit(kLemon, RLIMIT_NOFILE, 5), "",
                   "checker fault: cannot read quillbridge.ok: " + kNoFile + "\n", 1},
        AdapterRow{"score_not_a_whole_number", two_lines(of("ab\ncd\n")), lemon("2.5"), "",
                   "judge fault: the score 2.5 is not a whole number\n", 1},
        AdapterRow{"score_beyond_an_int", two_lines(of("ab\ncd\n")), lemon("2147483648"), "",
                   "judge fault: the score 2147483648 does not fit an int\n", 1},
        AdapterRow{"score_far_beyond_an_int", two_lines(of("ab\ncd\n")), lemon("99999999999999999999999"), "",
                   "judge fault: the score 99999999999999999999999 does not fit an int\n", 1},
        AdapterRow{"score_largest_int", two_lines(of("ab\ncd\n")), lemon("2147483647"), "", "", 0,
                   lemon_files("Corect!!!", "2147483647")},
        AdapterRow{"score_negative", two_lines(of("ab\ncd\n")), lemon("-1"), "",
                   "judge fault: the score -1 is not a whole number\n", 1},
        AdapterRow{"score_empty", two_lines(of("ab\ncd\n")), lemon(""), "",
                   "judge fault: the score  is not a whole number\n", 1},
        AdapterRow{"score_file_cannot_be_written", two_lines(of("ab\ncd\n")), lemon("10", "nowhere/score"), "",
                   "judge fault: cannot write nowhere/score: " + kNoPath + "\n", 1,
                   {{"message", "Corect!!!"}}},
        // The message goes first: when it fails, there is no score either.
        AdapterRow{"message_file_cannot_be_written", two_lines(of("ab\ncd\n")),
                   lemon("10", "score", "nowhere/message"), "",
                   "judge fault: cannot write nowhere/message: " + kNoPath + "\n", 1},
        AdapterRow{"too_few_arguments", two_lines(of("ab\ncd\n")),
                   args({"quillbridge.in", "quillbridge.out", "quillbridge.ok", "10", "score"}), "", kLemonUsage, 1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-lemon quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// SYZOJ: no arguments; input, user_out and answer in the working directory;
// the score out of 100 on stdout, the message on stderr; a judge fault
// exits 1 with nothing on stdout.

const Names kSyzojNames = {{"quillbridge.in", "input"}, {"quillbridge.out", "user_out"}, {"quillbridge.ok", "answer"}};

// This adapter takes no paths and looks for input, user_out and answer, so the quillbridge files
// that the harness lays out have to be renamed before it runs.
class Syzoj : public ::testing::TestWithParam<AdapterRow> {};

TEST_P(Syzoj, FollowsTheProtocol)
{
    SKIP_IF_POSIX_ONLY(GetParam());
    // kSyzojNames also keeps the three new names off the list of files left, where they would
    // otherwise count as the adapter's.
    run_row(CHECKER_SYZOJ, GetParam(), {}, kSyzojNames);
}

// A symbolic link has to point to what its target is called after the renaming, hence
// link_to("input"): it keeps its text and leads nowhere until then. The hard link names
// quillbridge.ok, since it is made before the renaming and is bound to the file and not to the
// name. The fault texts give the new names, so an invalid input reads "the input input".
INSTANTIATE_TEST_SUITE_P(
    Rows, Syzoj,
    ::testing::Values(
        AdapterRow{"correct", two_lines(of("ab\ncd\n")), {}, "100", "Corect!!!", 0},
        AdapterRow{"wrong", two_lines(of("ab\ncX\n")), {}, "0", "Gresit!", 0},
        AdapterRow{"output_ends_early", two_lines(of("ab\n")), {}, "0", "Fisier de iesire vid!", 0},
        AdapterRow{"output_line_too_long", two_lines(of(kLong)), {}, "0", "Fisier de iesire vid!", 0},
        AdapterRow{"output_missing", two_lines(File::none()), {}, "0", "Nu exista fisier de iesire!", 0},
        // The contestant's file, moved there as it was: a link is not followed.
        AdapterRow{"output_link_not_followed", {of("1 1\n"), File::link_to("input"), of("1 1\n")}, {}, "0",
                   "Nu exista fisier de iesire!", 0},
        // Moved as the contestant's program left it: unreadable is its own.
        AdapterRow{"output_unreadable", two_lines(of("ab\ncd\n").with_mode(0)), dir_mode({}, 0755), "0",
                   "Nu exista fisier de iesire!", 0},
        AdapterRow{"output_hard_link_to_answer", {of("1 1\n"), File::hard_link_to("quillbridge.ok"), of("1 1\n")},
                   {}, "0", "Nu exista fisier de iesire!", 0},
        AdapterRow{"answer_link_followed", {of("1 1\n"), of("1 1\n"), File::link_to("input")}, {}, "100",
                   "Corect!!!", 0},
        AdapterRow{"count_zero_needs_no_answer", {of("1 0\n"), of(""), File::none()}, {}, "100", "Corect!!!", 0},
        AdapterRow{"arguments_ignored", two_lines(of("ab\ncd\n")), args({"input", "x"}), "100", "Corect!!!", 0},
        // Judge faults: exit 1, nothing on stdout.
        AdapterRow{"input_invalid", {of("1 x\n"), of("ab\n"), of("ab\n")}, {}, "",
                   "judge fault: the input input is missing or does not begin with two 32-bit integers\n", 1},
        AdapterRow{"answer_missing_output_missing", {of("1 1\n"), File::none(), File::none()}, {}, "",
                   "judge fault: the reference answer is missing or cannot be read\n", 1},
        AdapterRow{"descriptor_limit_at_output", two_lines(of("ab\ncd\n")), with_limit({}, RLIMIT_NOFILE, 4), "",
                   "checker fault: cannot read user_out: " + kNoFile + "\n", 1},
        AdapterRow{"stdout_full", two_lines(of("ab\ncd\n")), stdout_to({}, "/dev/full"), "", "Corect!!!", 1},
        // The message goes first: when it fails, there is no score either.
        AdapterRow{"stderr_full", two_lines(of("ab\ncd\n")), stderr_to({}, "/dev/full"), "", "", 1},
        AdapterRow{"version", two_lines(of("ab\ncd\n")), args({"--version"}),
                   "checker-syzoj quillbridge-checker " CHECKER_VERSION "\n", "", 0}),
    by_name);

// ---------------------------------------------------------------------------
// --help, for every adapter: the usage line, its protocol and its exit
// statuses; the usage line's arguments and the exit statuses are the ones
// its man page gives.

struct HelpRow {
    const char* name;
    const char* program;
    const char* page;  // its man page, in man/
    AdapterHelp text;
};

// Without this overload a failing row would be printed as raw bytes.
void PrintTo(const HelpRow& row, std::ostream* os) { *os << row.name; }

// The runs of characters that `take` takes and that stand alone in `text`:
// no letter, digit or '-' right before them, no letter or digit right after
// ("42" in "42 accepted", INPUT in "[INPUT]", not APPES in "-APPES").
template <typename Take>
std::vector<std::string> standalone_runs(const std::string& text, Take take)
{
    const auto word = [&text](size_t at) { return std::isalnum(static_cast<unsigned char>(text[at])) != 0; };
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size();) {
        if (!take(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && take(text[end]))
            ++end;
        if ((i == 0 || !(word(i - 1) || text[i - 1] == '-')) && (end == text.size() || !word(end)))
            found.push_back(text.substr(i, end - i));
        i = end;
    }
    return found;
}

// The whole numbers that stand alone in `text` ("42 accepted, 43 ..."),
// each once, in order.
std::vector<std::string> numbers_in(const std::string& text)
{
    std::vector<std::string> found = standalone_runs(text, [](char c) { return c >= '0' && c <= '9'; });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The exit statuses that a man page's EXIT STATUS section names.
std::vector<std::string> man_page_statuses(const std::string& page)
{
    // The page is searched as its source text, markup included. By the rule of numbers_in a status
    // in it must not follow a letter directly: in "\fB0" the B would hide the 0.
    const std::string text = harness::read_file(std::string(MAN_DIR) + "/" + page);
    // Matches the heading with its line end, so that a longer heading with the same beginning is
    // not taken for it.
    const size_t from = text.find(".SH EXIT STATUS\n");
    // A page without the section gives an empty list, which the Help test reports together with
    // the page's name.
    if (from == std::string::npos)
        return {};
    // Looks for a line end followed by .SH from one past the heading's start, so it finds the next
    // section and not this one. If this section is the last, there is none, and the rest of the
    // page is taken.
    const size_t to = text.find("\n.SH ", from + 1);
    return numbers_in(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

// The first form of a man page's SYNOPSIS, its macros (.B, .RI...) dropped
// and its lines joined: "quillbridge-checker-cms INPUT ... [ batch | ...".
std::string man_page_synopsis(const std::string& page)
{
    const std::string text = harness::read_file(std::string(MAN_DIR) + "/" + page);
    const std::string head = ".SH SYNOPSIS\n";
    const size_t from = text.find(head);
    if (from == std::string::npos)
        return "";
    const size_t to = text.find("\n.br\n", from);
    std::string joined;
    size_t at = from + head.size();
    while (at < to && at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] == '.')
            line.erase(0, line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1);
        joined += (joined.empty() ? "" : " ") + line;
        at = end + 1;
    }
    return joined;
}

// The placeholders of a usage line or a synopsis (INPUT, SCORE_FILE...):
// its words in capitals, in order; a flag's (-APPES) are none.
std::vector<std::string> placeholders_in(const std::string& text)
{
    return standalone_runs(text, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

class Help : public ::testing::TestWithParam<HelpRow> {};

TEST_P(Help, GivesTheUsageAndTheExitStatusesOfTheManPage)
{
    const HelpRow& row = GetParam();
    harness::TempDir dir;
    const harness::Result r = harness::run(row.program, dir.path(), {"--help"});
    EXPECT_EQ(r.out, help_of(row.text));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    const size_t exit = r.out.find("\nExit status: ");
    ASSERT_NE(exit, std::string::npos) << r.out;
    const std::vector<std::string> page = man_page_statuses(row.page);
    EXPECT_FALSE(page.empty()) << row.page << " names no exit status";
    EXPECT_EQ(numbers_in(r.out.substr(exit)), page) << "the exit statuses of --help and of " << row.page;
    // The usage line names the program and its arguments as the page does.
    const std::string synopsis = man_page_synopsis(row.page);
    EXPECT_EQ(synopsis.substr(0, synopsis.find(' ')), std::string("quillbridge-") + row.text.name) << synopsis;
    EXPECT_EQ(std::string(row.text.usage).compare(0, std::strlen(row.text.name), row.text.name), 0)
        << row.text.usage;
    EXPECT_EQ(placeholders_in(row.text.usage), placeholders_in(synopsis))
        << "the arguments of the usage line and of the synopsis of " << row.page << ": " << row.text.usage
        << " / " << synopsis;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Help,
    ::testing::Values(
        HelpRow{"cms", CHECKER_CMS, "checker-cms.1", cms_help()},
        HelpRow{"kilonova", CHECKER_KILONOVA, "checker-kilonova.1", kilonova_help()},
        HelpRow{"kattis", CHECKER_KATTIS, "checker-kattis.1", kattis_help()},
        HelpRow{"testlib", CHECKER_TESTLIB, "checker-testlib.1", testlib_help()},
        HelpRow{"infoarena", CHECKER_INFOARENA, "checker-infoarena.1", infoarena_help()},
        HelpRow{"ejudge", CHECKER_EJUDGE, "checker-ejudge.1", ejudge_help()},
        HelpRow{"hustoj", CHECKER_HUSTOJ, "checker-hustoj.1", hustoj_help()},
        HelpRow{"lemon", CHECKER_LEMON, "checker-lemon.1", lemon_help()},
        HelpRow{"syzoj", CHECKER_SYZOJ, "checker-syzoj.1", syzoj_help()}),
    by_name);

}  // namespace
