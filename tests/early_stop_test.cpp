// The run stops at the line that decides it: these count the bytes taken
// from each file, in process, on files far larger than what decides them.

#include "harness.h"
#include "src/verdict.h"
#include "verdict_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Streams {
    TextModeStream in, out, ok;
};

class EarlyStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 10^6 equal lines, about 8 MB a file.
        std::string lines;
        for (int i = 0; i < 1000000; ++i)
            lines += "line " + std::to_string(i % 100) + "\n";
        big = lines;
    }
    void open_file(TextModeStream& stream, const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.path() + "/" + name;
        harness::write_file(path, bytes);
        ASSERT_TRUE(stream.open(path.c_str(), TextModeStream::Links::follow));
    }
    void open_test(const std::string& in, const std::string& out, const std::string& ok)
    {
        open_file(s->in, "in", in);
        open_file(s->out, "out", out);
        open_file(s->ok, "ok", ok);
    }
    Verdict grade() { return run_verdict(s->in, s->out, s->ok).verdict; }

    // Reads grow from 4096 bytes; a run decided by its first lines needs one.
    static constexpr uint64_t kOneRead = TextModeStream::kFirstRead;

    harness::TempDir dir;
    std::string big;
    std::unique_ptr<Streams> s = std::make_unique<Streams>();
};

TEST_F(EarlyStop, AtAFirstLineThatDiffers)
{
    open_test("1 1000000\n", "#" + big, big);
    EXPECT_EQ(grade(), Verdict::wrong);
    EXPECT_LE(s->out.bytes_read(), kOneRead);
    EXPECT_LE(s->ok.bytes_read(), kOneRead);
}

TEST_F(EarlyStop, AtTheCount)
{
    open_test("1 3\n", big, big);
    EXPECT_EQ(grade(), Verdict::correct);
    EXPECT_LE(s->out.bytes_read(), kOneRead);
    EXPECT_LE(s->ok.bytes_read(), kOneRead);
}

TEST_F(EarlyStop, AtALineTooLongInAGigabyteWithoutLf)
{
    open_file(s->in, "in", "1 1\n");
    const std::string path = dir.path() + "/out";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(fd >= 0 && ftruncate(fd, 1000000000) == 0 && ::close(fd) == 0);
    ASSERT_TRUE(s->out.open(path.c_str(), TextModeStream::Links::refuse));
    open_file(s->ok, "ok", big);
    EXPECT_EQ(grade(), Verdict::output_short);
    EXPECT_LE(s->out.bytes_read(), kOneRead);
}

TEST_F(EarlyStop, InputReadOnlyUpToItsIntegers)
{
    open_test("4 2\n" + big, big, big);
    EXPECT_EQ(grade(), Verdict::correct);
    EXPECT_LE(s->in.bytes_read(), kOneRead);
}

TEST_F(EarlyStop, WholeFilesOnlyWhenEveryLineCounts)
{
    open_test("1 1000000\n", big, big);
    EXPECT_EQ(grade(), Verdict::correct);
    EXPECT_EQ(s->out.bytes_read(), big.size());
}

// Sizes are never taken from fstat: a file cut short after it was opened
// (or while it is read) simply ends sooner.
TEST_F(EarlyStop, AFileCutShortAfterOpeningEndsWhereItNowEnds)
{
    open_test("1 1000000\n", big, big);
    ASSERT_EQ(truncate((dir.path() + "/out").c_str(), 100000), 0);
    EXPECT_EQ(grade(), Verdict::wrong);  // the last line is cut inside
    EXPECT_EQ(s->out.bytes_read(), 100000u);
}

}  // namespace
