// End to end: the built checker, run in a fresh directory per row.

#include "harness.h"
#include "rows.h"

#include <gtest/gtest.h>

namespace {

using harness::File;

class EndToEnd : public ::testing::TestWithParam<rows::Row> {};

TEST_P(EndToEnd, GivesItsVerdict)
{
    const rows::Row& row = GetParam();
    harness::Options run;
    run.stdout_path = row.stdout_path;
    run.limit = row.limit;
    run.dir_mode = row.dir_mode;
    // Rows that need POSIX are skipped before a directory is made; a null reason lets the row run.
    if (harness::target_is_windows())
        if (const char* why = harness::posix_only(row.test, run))
            GTEST_SKIP() << "POSIX only: " << why;
    harness::TempDir dir;
    harness::lay_out(dir.path(), row.test);
    // Built after the files are laid out and alive during the run. Locals are destroyed in reverse
    // order, so it goes before the directory does.
    const harness::HeldOpen held(dir.path(), row.test);
    const harness::Result r = harness::run(CHECKER_PATH, dir.path(), run);
    // Output, status and stderr must all match exactly. They are joined in one check so that a
    // failure prints the files and each wanted value beside the actual one.
    const bool ok = r.out == row.stdout_bytes && r.status == row.status && r.err == row.stderr_bytes;
    EXPECT_TRUE(ok) << harness::describe_dir(run) << "  in:  " << harness::describe(row.test.in) << "\n"
                    << "  out: " << harness::describe(row.test.out) << "\n"
                    << "  ok:  " << harness::describe(row.test.ok) << "\n"
                    << "  stdout: \"" << harness::escape(r.out) << "\" (want \""
                    << harness::escape(row.stdout_bytes) << "\")\n"
                    << "  status: " << r.status << " (want " << row.status << ")\n"
                    << "  stderr: \"" << harness::escape(r.err) << "\" (want \"" << harness::escape(row.stderr_bytes)
                    << "\")";
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, EndToEnd, ::testing::ValuesIn(rows::table()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
