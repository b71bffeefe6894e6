// Read errors cannot be staged end to end, so these drive the verdict run in
// process with a descriptor that opens fine and then fails every read(2): a
// regular file opened for writing only. A read error says nothing about the
// file that was being read, so none of them may give a verdict.

#include "harness.h"
#include "src/verdict.h"
#include "verdict_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    Outcome grade() { return run_verdict(s->in, s->out, s->ok); }

    harness::TempDir dir;
    std::unique_ptr<Streams> s = std::make_unique<Streams>();
};

// Each role in turn is the unreadable file; the others are a correct test.
TEST_F(ReadError, IsACheckerFaultOnTheFileItHappenedOn)
{
    for (const Role role : {Role::input, Role::output, Role::reference}) {
        SCOPED_TRACE(path_of(kTestPaths, role));
        s = std::make_unique<Streams>();
        put(s->in, "in", "1 1\n", role == Role::input);
        put(s->out, "out", "ab\n", role == Role::output);
        put(s->ok, "ok", "ab\n", role == Role::reference);
        const Outcome o = grade();
        EXPECT_EQ(o.verdict, Verdict::checker_fault);
        EXPECT_EQ(o.fault_on, role);
        EXPECT_EQ(o.fault, static_cast<platform::Error>(EBADF));
    }
}

TEST_F(ReadError, FaultTextNamesTheFileAndTheCause)
{
    put(s->in, "in", "1 1\n");
    put(s->out, "out", "ab\n");
    put(s->ok, "ok", "ab\n", true);
    const Outcome o = grade();
    // A name of any length, and the cause after it, whole: the text once
    // went through a buffer of 512 bytes.
    for (const std::string& name : {std::string("quillbridge.ok"), std::string(2000, 'n') + "/quillbridge.ok"}) {
        char cause[256];
        std::string line;
        for (const char* part : fault_text(o, name.c_str(), cause).part)
            line += part;
        EXPECT_EQ(line, "checker fault: cannot read " + name + ": " + std::strerror(EBADF));
    }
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
