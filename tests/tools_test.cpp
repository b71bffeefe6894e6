// The problem setters' tools, end to end: check-tests over a fixture set of
// clean and faulty tests, and checker-explain on the lines that decide.

#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A copy of the fixture set, so that a tool writing into a test shows up.
class CheckTests : public ::testing::Test {
protected:
    // A skip raised here keeps gtest from running the test's body, so the TEST_F bodies below need
    // no platform check of their own. Trees and the export test do not use this fixture and repeat
    // the check themselves.
    void SetUp() override
    {
        // check-tests runs the checker it is given as a program of the
        // system it runs on; on Windows that is checker.exe itself.
        if (harness::target_is_windows())
            GTEST_SKIP() << "check-tests starts the checker directly, not through the runner";
        // The recursive copy creates the set directory itself. It throws on failure, which gtest
        // reports as a failed test, so no body runs on a partial set.
        fs::copy(FIXTURES, dir.path() + "/set", fs::copy_options::recursive);
    }

    // Every file under the set, with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        // Keyed by path and therefore sorted: two snapshots compare equal whatever order the
        // directory iterator yields, which the standard leaves unspecified.
        std::map<std::string, std::string> files;
        // Directories are entered too, with a fixed marker for bytes, so that a stray empty
        // directory changes the snapshot as a stray file does.
        for (const auto& e : fs::recursive_directory_iterator(dir.path() + "/set"))
            files[e.path().string()] = e.is_regular_file() ? harness::read_file(e.path().string()) : "(dir)";
        return files;
    }
    // Appends sub to the set's path as it stands, so sub must be empty (the whole set) or begin
    // with a slash.
    harness::Result check(const std::string& sub)
    {
        return harness::run(CHECK_TESTS, dir.path(), {"--checker", CHECKER_PATH, dir.path() + "/set" + sub});
    }

    // gtest builds a new fixture object for each test, so each has its own directory and may add
    // folders beside the set without disturbing another test.
    harness::TempDir dir;
};

// Compares all of standard output, so the two clean tests must not be named, and the order of the
// faulty ones is pinned as well: 4 faulty and 2 passing make the 6 of the last line.
TEST_F(CheckTests, FlagsExactlyTheFaultyTestsWithTheirCauses)
{
    // Has to be taken before the run, as it is the state the last expectation compares against.
    const auto before = snapshot();
    const harness::Result r = check("");
    const std::string set = dir.path() + "/set";
    EXPECT_EQ(r.out,
              set + "/faulty/bad-input: 0 Fisier de intrare invalid!: quillbridge.in does not begin with two integers "
                    "in the 32-bit range\n" +
                  set +
                  "/faulty/long-line: 0 Fisier de iesire vid!: line 2 of the reference has 120 characters; at most "
                  "99 can be compared\n" +
                  set +
                  "/faulty/missing-reference: 0 Nu exista fisier de referinta!: the reference quillbridge.ok is "
                  "missing or not a readable regular file\n" +
                  set +
                  "/faulty/short-reference: 0 Fisier de iesire vid!: the reference has 3 lines, the count in "
                  "quillbridge.in is 5\n"
                  "6 tests checked, 2 pass, 4 faulty\n");
    // The tests of this fixture tell three statuses apart: 0 when every test passes, 1 when some
    // test is faulty, 2 when there was nothing to check.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // Map equality catches added, removed and altered files, but not changed times or permissions,
    // which the snapshot does not hold.
    EXPECT_EQ(snapshot(), before) << "check-tests wrote into a test directory";
}

TEST_F(CheckTests, PassesACleanSet)
{
    const harness::Result r = check("/clean");
    EXPECT_EQ(r.out, "2 tests checked, 2 pass, 0 faulty\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Here the path is itself a test directory, not a folder holding some. Only the cause is matched,
// as a substring; the full line with its path is pinned by the test of the whole set.
TEST_F(CheckTests, TakesOneTestDirectory)
{
    const harness::Result r = check("/faulty/short-reference");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("the reference has 3 lines, the count in quillbridge.in is 5\n"), std::string::npos) << r.out;
}

TEST_F(CheckTests, CountsInTheSingular)
{
    fs::create_directory(dir.path() + "/one");
    // The files are given in the order input, contestant's output, reference. The input asks for 2
    // lines and the reference has only one, which makes the test faulty with a count of one in
    // both messages: "1 line" and "1 test checked". The absent output is not reported, since only
    // the input and the reference are judged.
    harness::lay_out(dir.path() + "/one", {harness::File::of("1 2\n"), harness::File::none(), harness::File::of("a\n")});
    const harness::Result r = harness::run(CHECK_TESTS, dir.path(), {"--checker", CHECKER_PATH, dir.path() + "/one"});
    EXPECT_EQ(r.out, dir.path() + "/one: 0 Fisier de iesire vid!: the reference has 1 line, the count in "
                                  "quillbridge.in is 2\n1 test checked, 0 pass, 1 faulty\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

// Without --checker, the build's check-tests grades with the build's checker.
TEST_F(CheckTests, RunsTheCheckerBesideIt)
{
    const harness::Result r = harness::run(CHECK_TESTS, dir.path(), {dir.path() + "/set/clean"});
    EXPECT_EQ(r.out, "2 tests checked, 2 pass, 0 faulty\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(CheckTests, ShowsProgressOnALargeSet)
{
    // Must exist before the loop: a recursive copy creates its destination directory but not that
    // directory's parents.
    fs::create_directory(dir.path() + "/big");
    // 120 passes one hundred without being a multiple of it, so the run has to show both a
    // progress line on the way, at 100, and a closing one, at 120.
    for (int i = 0; i < 120; ++i)
        fs::copy(dir.path() + "/set/clean/small", dir.path() + "/big/" + std::to_string(i), fs::copy_options::recursive);
    const harness::Result r =
        harness::run(CHECK_TESTS, dir.path(), {"--checker", CHECKER_PATH, dir.path() + "/big"});
    EXPECT_EQ(r.out, "120 tests checked, 120 pass, 0 faulty\n");
    // Progress goes to standard error, leaving standard output with the summary alone. The small
    // sets above expect standard error to be empty, so progress must not appear for them.
    EXPECT_EQ(r.err, "check-tests: 100/120 checked\ncheck-tests: 120/120 checked\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CheckTests, RefusesAPathWithoutTests)
{
    fs::create_directory(dir.path() + "/empty");
    const harness::Result r = harness::run(CHECK_TESTS, dir.path(), {"--checker", CHECKER_PATH, dir.path() + "/empty"});
    // Not 0: a path holding no tests must not look like a set that passed.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no test directory"), std::string::npos) << r.err;
}

// A folder of none of the marks is read as a task of its own (SYZOJ's test
// data without data.yml), but not inside a task already read: the folders
// a reader leaves (a Kattis package's attachments/, a Hydro problem's
// additional_file/) hold the task's samples, which its grader never runs.
struct TreeRow {
    // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
    // must be unique in its suite.
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the run's directory, bytes
    // Relative to the temporary directory, which is the working directory of the run.
    std::string path;                                        // check-tests' PATH
    std::string out;
    int status;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TreeRow.
void PrintTo(const TreeRow& row, std::ostream* os) { *os << row.name; }

class Trees : public ::testing::TestWithParam<TreeRow> {};

// Lays out the row's files, runs check-tests on its path and compares the totals. Reading a folder
// too many or too few shows up as a different count, so the rows need not name the folders.
TEST_P(Trees, ReadsTheTasksTheirGradersRead)
{
    if (harness::target_is_windows())
        GTEST_SKIP() << "check-tests starts the checker directly, not through the runner";
    const TreeRow& row = GetParam();
    harness::TempDir dir;
    // Collects a listing of the tree for the failure message, with the bytes escaped.
    std::string laid;
    for (const auto& file : row.files) {
        const fs::path path = fs::path(dir.path()) / file.first;
        // Makes all missing parents and accepts those already there, which matters because files
        // of one row share folders, as 1.in and 1.ans do.
        fs::create_directories(path.parent_path());
        harness::write_file(path.string(), file.second);
        laid += "  " + file.first + ": " + harness::escape(file.second) + "\n";
    }
    const harness::Result r = harness::run(CHECK_TESTS, dir.path(), {"--checker", CHECKER_PATH, row.path});
    const std::string shown = "files:\n" + laid + "stdout: " + harness::escape(r.out) + "\nstderr: " +
                              harness::escape(r.err) + "\nstatus: " + std::to_string(r.status);
    EXPECT_EQ(r.out, row.out) << shown;
    EXPECT_EQ(r.err, "") << shown;
    EXPECT_EQ(r.status, row.status) << shown;
}

// A pair that passes: the second integer asks for one line, and the answer has one. A faulty pair
// would print lines of its own and change the totals.
const std::string kInput = "1 1\n", kAnswer = "a\n";

// export, beside check-tests in the build: a set whose every test is left
// out writes nothing and says so, naming the set, rather than writing an
// empty package.
TEST(ExportSkipFaulty, WritesNothingWhenEveryTestIsLeftOut)
{
    if (harness::target_is_windows())
        GTEST_SKIP() << "check-tests starts the checker directly, not through the runner";
    harness::TempDir dir;
    fs::create_directories(dir.path() + "/set/a");
    // The input is the only fault: "x" is not two integers, while the reference is a usable one.
    // As the set's sole test, it leaves nothing to export.
    harness::write_file(dir.path() + "/set/a/quillbridge.in", "x\n");
    harness::write_file(dir.path() + "/set/a/quillbridge.ok", kAnswer);
    // Replaces the last component of check-tests' path, so build/check-tests gives build/export.
    const std::string exporter = (fs::path(CHECK_TESTS).parent_path() / "export").string();
    const harness::Result r = harness::run(
        exporter, dir.path(), {"--checker", CHECKER_PATH, "--to", "legacy", "--output", "out", "--skip-faulty", "set"});
    EXPECT_EQ(r.out, "set/a: 0 Fisier de intrare invalid!: quillbridge.in does not begin with two integers in the "
                     "32-bit range\n1 test checked, 0 pass, 1 faulty\n");
    EXPECT_EQ(r.err, "export: left out set/a: faulty\nexport: set: no test to export: each one is left out above\n");
    EXPECT_EQ(r.status, 2);
    // Even an empty output directory fails this, so nothing may be created before it is known that
    // a test remains.
    EXPECT_FALSE(fs::exists(dir.path() + "/out"));
}

// The totals show which pairs were read. The Kattis tree holds three pairs and counts 1, from
// data/secret; in the last row o/s lies beside the package o/p, not inside it, so both are read
// and the count is 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, Trees,
    ::testing::Values(
        TreeRow{"kattis_attachments_hold_samples",
                {{"p/problem.yaml", "name: x\n"}, {"p/data/secret/1.in", kInput}, {"p/data/secret/1.ans", kAnswer},
                 {"p/attachments/1.in", kInput}, {"p/attachments/1.ans", kAnswer},
                 {"p/problem_statement/sample.in", kInput}, {"p/problem_statement/sample.out", kAnswer}},
                "p", "1 test checked, 1 pass, 0 faulty\n", 0},
        TreeRow{"hydro_additional_files_hold_samples",
                {{"h/problem.yaml", "title: x\n"}, {"h/testdata/1.in", kInput}, {"h/testdata/1.out", kAnswer},
                 {"h/additional_file/sample.in", kInput}, {"h/additional_file/sample.out", kAnswer}},
                "h", "1 test checked, 1 pass, 0 faulty\n", 0},
        TreeRow{"unmarked_task_inside_an_unmarked_task_is_not_read",
                {{"s/1.in", kInput}, {"s/1.out", kAnswer}, {"s/sol/ex.in", kInput}, {"s/sol/ex.out", kAnswer}},
                "s", "1 test checked, 1 pass, 0 faulty\n", 0},
        TreeRow{"unmarked_task_beside_a_package_is_read",
                {{"o/p/problem.yaml", "name: x\n"}, {"o/p/data/secret/1.in", kInput},
                 {"o/p/data/secret/1.ans", kAnswer}, {"o/s/1.in", kInput}, {"o/s/1.out", kAnswer}},
                "o", "2 tests checked, 2 pass, 0 faulty\n", 0}),
    [](const ::testing::TestParamInfo<TreeRow>& row) { return std::string(row.param.name); });

struct ExplainRow {
    const char* name;
    // In the order input, output, reference; the expected text shows the last two the other way
    // round, reference first.
    harness::Test test;
    std::string stdout_bytes;
};

// gtest's listing shows the row's name, not its bytes.
void PrintTo(const ExplainRow& row, std::ostream* os) { *os << row.name; }

class Explain : public ::testing::TestWithParam<ExplainRow> {};

// Status 0 is expected for wrong answers too: it says that the verdict was written, not that the
// answer was right.
TEST_P(Explain, ShowsTheDecidingLine)
{
    harness::TempDir dir;
    harness::lay_out(dir.path(), GetParam().test);
    // Takes no arguments: the program opens its three files by fixed names in the working
    // directory.
    const harness::Result r = harness::run(EXPLAIN_PATH, dir.path());
    EXPECT_EQ(r.out, GetParam().stdout_bytes) << harness::escape(r.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

using harness::File;
// 81 characters with the X as the 41st, long enough to be cut on both sides. The excerpt keeps 30
// characters before the difference, the X and 29 after it, 60 in all.
const std::string kLong = std::string(40, 'a') + "X" + std::string(40, 'b');

// In the tab row "hello" is five characters, so the difference is at 6, and the \r of the
// reference's \r\n is not shown as part of the line. A \r inside a line is kept and escaped. The
// row with a NUL passes the length 6 explicitly, since a string built from the bare literal would
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Rows, Explain,
    ::testing::Values(
        ExplainRow{"wrong_with_a_tab",
                   {File::of("1 2\n"), File::of("ok\nhello world\n"), File::of("ok\nhello\tworld\r\n")},
                   "0 Gresit!\nline 2 differs at character 6\n  reference: \"hello\\tworld\"\n"
                   "  output:    \"hello world\"\n"},
        ExplainRow{"wrong_cut_around_the_difference",
                   {File::of("1 1\n"), File::of(std::string(40, 'a') + "Y" + std::string(40, 'b') + "\r\n"),
                    File::of(kLong + "\n")},
                   "0 Gresit!\nline 1 differs at character 41\n  reference: ...\"" + std::string(30, 'a') + "X" +
                       std::string(29, 'b') + "\"...\n  output:    ...\"" + std::string(30, 'a') + "Y" +
                       std::string(29, 'b') + "\"...\n"},
        ExplainRow{"wrong_shows_cr_and_nul",
                   {File::of("1 1\n"), File::of(std::string("a\rb\0c\n", 6)), File::of("a\n")},
                   "0 Gresit!\nline 1 differs at character 2\n  reference: \"a\"\n  output:    \"a\\rb\\0c\"\n"},
        ExplainRow{"output_ends_early",
                   {File::of("1 3\n"), File::of("a\nb\n"), File::of("a\nb\nc\n")},
                   "0 Fisier de iesire vid!\nline 3: the output has no such line\n  reference: \"c\"\n"
                   "  output:    (none)\n"},
        ExplainRow{"output_line_too_long",
                   {File::of("1 1\n"), File::of(std::string(100, 'z') + "\n"), File::of("z\n")},
                   "0 Fisier de iesire vid!\nline 1: the output line has 100 characters or more (its first 99 are "
                   "shown)\n  reference: \"z\"\n  output:    \"" +
                       std::string(30, 'z') + "\"...\n"},
        ExplainRow{"correct_has_no_line", {File::of("1 1\n"), File::of("a\n"), File::of("a\n")}, "10 Corect!!!\n"},
        ExplainRow{"no_output", {File::of("1 1\n"), File::none(), File::of("a\n")},
                   "0 Nu exista fisier de iesire!\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Output that cannot take the text is exit 1, never a signal, and nothing
// on standard error.
TEST(ExplainFailedWrite, IsStatusOne)
{
    // Writes to /dev/full fail for lack of space. Text this short can sit in stdio's buffer until
    // the flush, so the program must check the result of fflush as well as that of fwrite.
    for (const char* to : {"/dev/full", harness::kClosedPipe}) {
        harness::TempDir dir;
        harness::lay_out(dir.path(), {File::of("1 1\n"), File::of("a\n"), File::of("b\n")});
        const harness::Result r = harness::run(EXPLAIN_PATH, dir.path(), {}, to);
        EXPECT_EQ(r.status, 1) << to;
        EXPECT_EQ(r.err, "") << to;
    }
}

// The example in the README, run where it says.
TEST(ExplainExample, IsWhatTheReadmeShows)
{
    harness::TempDir dir;
    // EXAMPLES must be a string literal, as it is joined to the next one by the preprocessor's
    // rules for adjacent literals.
    fs::copy(EXAMPLES "/wrong-answer", dir.path() + "/test", fs::copy_options::recursive);
    const harness::Result r = harness::run(EXPLAIN_PATH, dir.path() + "/test");
    // "ink" and one space take four characters; the fifth is a second space in the output and the
    // b of "bridge" in the reference. Runs of spaces are thus compared as they are, not collapsed.
    EXPECT_EQ(r.out, "0 Gresit!\nline 2 differs at character 5\n  reference: \"ink bridge river stone\"\n"
                     "  output:    \"ink  bridge river stone\"\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// --help, --version and usage errors. `out` and `err` are what each stream
// begins with (empty: the stream is empty); `whole`: `out` is all of it.
struct UsageRow {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;
    // True for the version rows, whose output is one line. The help rows give only the first line
    // and leave the rest of the text free to change.
    bool whole = false;
    // Run a copy by this name, as installed (quillbridge-checker-explain),
    // in the run's directory: a symbolic link for check-tests, which loads
    // its modules from where it really is.
    std::string called = "";
};

void PrintTo(const UsageRow& row, std::ostream* os) { *os << row.name; }

class Usage : public ::testing::TestWithParam<UsageRow> {};

TEST_P(Usage, SaysHowToRunIt)
{
    const UsageRow& row = GetParam();
    harness::TempDir dir;
    std::string program = row.program;
    if (!row.called.empty()) {
        // The copy keeps the .exe suffix of a Windows program. The size is tested first because
        // size() - 4 would wrap round on a shorter name and compare would throw.
        const bool exe = program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
        const std::string copy = dir.path() + "/" + row.called + (exe ? ".exe" : "");
        if (program == CHECK_TESTS)
            fs::create_symlink(program, copy);
        else
            fs::copy_file(program, copy);
        program = copy;
    }
    const harness::Result r = harness::run(program, dir.path(), row.args);
    // An empty expectation needs the full comparison: as a prefix it would match whatever the
    // program printed.
    if (row.whole || row.out.empty())
        EXPECT_EQ(r.out, row.out);
    else
        EXPECT_EQ(r.out.substr(0, row.out.size()), row.out) << harness::escape(r.out);
    // The same split as for standard output, but without a way to ask for the whole text.
    if (row.err.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_EQ(r.err.substr(0, row.err.size()), row.err) << harness::escape(r.err);
    EXPECT_EQ(r.status, row.status);
}

// A function rather than a list inside the macro below, because two rows depend on an #ifdef, and
// a preprocessor directive within a macro's arguments is undefined behaviour.
std::vector<UsageRow> usage_rows()
{
    const std::string version = VERSION;
    std::vector<UsageRow> rows = {
        {"explain_version", EXPLAIN_PATH, {"--version"}, "checker-explain quillbridge-checker " + version + "\n", 0, "",
         true},
        {"explain_help", EXPLAIN_PATH, {"--help"}, "usage: checker-explain [--help | --version]\n", 0, ""},
        {"explain_unknown_argument", EXPLAIN_PATH, {"quillbridge.out"}, "", 2,
         "usage: checker-explain [--help | --version]\n"},
        {"check_tests_version", CHECK_TESTS, {"--version"}, "check-tests quillbridge-checker " + version + "\n", 0, "",
         true},
        {"check_tests_help", CHECK_TESTS, {"--help"}, "usage: check-tests [--checker PATH] PATH...\n", 0, ""},
        {"check_tests_without_a_path", CHECK_TESTS, {}, "", 2, "usage: check-tests [--checker PATH] PATH...\n"},
        {"check_tests_source_copy_has_no_version", SOURCE_CHECK_TESTS, {"--version"}, "", 2,
         "check-tests: this is the source copy, which has no version"},
        // Installed copies name themselves.
        {"explain_installed_version", EXPLAIN_PATH, {"--version"},
         "quillbridge-checker-explain quillbridge-checker " + version + "\n", 0, "", true,
         "quillbridge-checker-explain"},
        {"explain_installed_unknown_argument", EXPLAIN_PATH, {"x"}, "", 2,
         "usage: quillbridge-checker-explain [--help | --version]\n", false, "quillbridge-checker-explain"},
        {"check_tests_installed_version", CHECK_TESTS, {"--version"},
         "quillbridge-check-tests quillbridge-checker " + version + "\n", 0, "", true, "quillbridge-check-tests"},
        {"check_tests_installed_help", CHECK_TESTS, {"--help"}, "usage: quillbridge-check-tests [--checker PATH] PATH...\n",
         0, "", false, "quillbridge-check-tests"},
    };
#ifdef FUZZ_REPLAY
    // Present only in builds that define FUZZ_REPLAY, the path of the program to run.
    rows.push_back({"fuzz_replay_without_inputs", FUZZ_REPLAY, {}, "", 2, "usage: fuzz_checker FILE_OR_DIRECTORY...\n"});
    rows.push_back({"fuzz_replay_help", FUZZ_REPLAY, {"--help"}, "usage: fuzz_checker FILE_OR_DIRECTORY...\n", 0, ""});
#endif
    return rows;
}

// ValuesIn copies the rows, so the vector returned by the call need not outlive it.
INSTANTIATE_TEST_SUITE_P(Programs, Usage, ::testing::ValuesIn(usage_rows()),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
