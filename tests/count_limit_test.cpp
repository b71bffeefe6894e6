// A count of 2147483647 runs to its end: the line counter must go past the
// largest 32-bit value without overflowing (a 32-bit one would wrap, read on
// past the last line and fail the output). The files are in memory, 2 GiB
// of LFs each, since the test needs INT32_MAX lines.

#include "src/text_stream.h"
#include "src/verdict.h"
#include "verdict_print.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Streams {
    TextModeStream in, out, ok;
};

// A file in memory holding `head`, then `lfs` LFs.
int memory_file(const std::string& head, uint64_t lfs)
{
    const int fd = memfd_create("count", MFD_CLOEXEC);
    if (fd < 0 || write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()))
        return -1;
    const std::vector<char> block(1 << 20, '\n');
    while (lfs > 0) {
        const size_t n = lfs < block.size() ? static_cast<size_t>(lfs) : block.size();
        if (write(fd, block.data(), n) != static_cast<ssize_t>(n))
            return -1;
        lfs -= n;
    }
    return lseek(fd, 0, SEEK_SET) == 0 ? fd : -1;
}

TEST(CountLimit, TheLargestCountIsComparedToItsLastLine)
{
    constexpr uint64_t kMax = 2147483647;
    auto s = std::make_unique<Streams>();
    ASSERT_TRUE(s->in.adopt(memory_file("1 2147483647\n", 0)));
    ASSERT_TRUE(s->out.adopt(memory_file("", kMax)));
    ASSERT_TRUE(s->ok.adopt(memory_file("", kMax)));
    const Outcome o = run_verdict(s->in, s->out, s->ok);
    EXPECT_EQ(o.verdict, Verdict::correct);
    EXPECT_EQ(s->out.bytes_read(), kMax);
}

}  // namespace
