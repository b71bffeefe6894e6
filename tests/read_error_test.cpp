// Read errors cannot be staged end to end, so these drive the verdict run in
// process with a descriptor that opens fine and then fails every read(2): a
// regular file opened for writing only.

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

class ReadError : public ::testing::Test {
protected:
    // Opens `name` in the scratch directory, holding `bytes`; unreadable if asked.
    void put(TextModeStream& stream, const char* name, const std::string& bytes, bool unreadable = false)
    {
        const std::string path = dir.path() + "/" + name;
        harness::write_file(path, bytes);
        ASSERT_TRUE(stream.adopt(::open(path.c_str(), unreadable ? O_WRONLY : O_RDONLY)));
    }
    Verdict grade() { return run_verdict(s->in, s->out, s->ok).verdict; }

    harness::TempDir dir;
    std::unique_ptr<Streams> s = std::make_unique<Streams>();
};

TEST_F(ReadError, OnTheReferenceEarnsNothing)
{
    put(s->in, "in", "1 1\n");
    put(s->out, "out", "\n");
    put(s->ok, "ok", "\n", true);
    EXPECT_EQ(grade(), Verdict::no_reference);
}

TEST_F(ReadError, OnTheOutputIsAnOutputThatCannotBeRead)
{
    put(s->in, "in", "1 1\n");
    put(s->out, "out", "ab\n", true);
    put(s->ok, "ok", "ab\n");
    EXPECT_EQ(grade(), Verdict::output_short);
}

TEST_F(ReadError, OnTheInputIsAnInvalidInput)
{
    put(s->in, "in", "1 1\n", true);
    put(s->out, "out", "ab\n");
    put(s->ok, "ok", "ab\n");
    EXPECT_EQ(grade(), Verdict::invalid_input);
}

TEST_F(ReadError, SetsBadAndFailedOnTheStream)
{
    put(s->ok, "ok", "ab\n", true);
    char line[TextModeStream::kLineBuffer];
    EXPECT_EQ(s->ok.getline(line), 0u);
    EXPECT_TRUE(s->ok.bad());
    EXPECT_TRUE(s->ok.fail());
    EXPECT_STREQ(line, "");
}

}  // namespace
