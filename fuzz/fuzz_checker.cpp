// Fuzz target: the checker's own verdict run, in process, on three files cut
// from the input, against the independent model. Any disagreement aborts.
//
// Built with -DCHECKER_FUZZ=ON (clang), it is a libFuzzer target. Otherwise
// the main() below replays files or directories of inputs, so that a gcc
// build runs the corpus too.

#include "fuzz_input.h"
#include "model.h"
#include "src/text_stream.h"
#include "src/verdict.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The streams hold their buffers inline: too large for a fuzzer's stack.
TextModeStream in, out, ok;

void put(TextModeStream& stream, const model::MaybeFile& file, size_t read_cap)
{
    stream.close();
    if (!file)
        return;
    const int fd = memfd_create("quillbridge", MFD_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < file->size()) {
        const ssize_t n = write(fd, file->data() + done, file->size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (fd < 0 || done != file->size() || lseek(fd, 0, SEEK_SET) != 0 || !stream.adopt(fd)) {
        std::perror("fuzz: cannot stage a file");
        std::abort();
    }
    if (read_cap)
        stream.cap_reads(read_cap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz_input::Test t = fuzz_input::decode(data, size);
    put(in, t.files.in, t.read_cap);
    put(out, t.files.out, t.read_cap);
    put(ok, t.files.ok, t.read_cap);
    const std::string got = verdict_text(run_verdict(in, out, ok).verdict);
    const std::string want = model::verdict(t.files);
    if (got != want) {
        std::fprintf(stderr, "fuzz: checker said \"%s\", model says \"%s\" (read cap %zu)\n", got.c_str(),
                     want.c_str(), t.read_cap);
        std::abort();
    }
    return 0;
}

#ifndef CHECKER_LIBFUZZER
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

static const char kUsage[] =
    "usage: fuzz_checker FILE_OR_DIRECTORY...\n"
    "Replays each input named, and each file in each directory named, through the\n"
    "checker's verdict run and the model; aborts at the first disagreement.\n"
    "Exit status: 0 when every input agreed, 1 when no input was found, 2 on a\n"
    "usage error or an unreadable input.\n";

// Replays every file named, and every file in every directory named.
int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto& e : fs::directory_iterator(argv[i]))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const auto& f : files) {
            std::ifstream s(f, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>()};
            if (!s.good() && !s.eof()) {
                std::fprintf(stderr, "fuzz: cannot read %s\n", f.c_str());
                return 2;
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++runs;
        }
    }
    std::printf("replayed %zu input%s\n", runs, runs == 1 ? "" : "s");
    return runs > 0 ? 0 : 1;
}
#endif
