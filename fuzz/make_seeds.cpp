// Writes the fuzz target's seed corpus into a directory: every row of the
// end-to-end table that is made of plain files, each under a few read caps.

#include "fuzz_input.h"
#include "rows.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool plain(const harness::File& f)
{
    return f.kind == harness::File::text || f.kind == harness::File::absent;
}

model::MaybeFile as_model(const harness::File& f)
{
    if (f.kind == harness::File::text)
        return f.bytes;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    size_t written = 0;
    for (const rows::Row& row : rows::table()) {
        if (!plain(row.test.in) || !plain(row.test.out) || !plain(row.test.ok) || row.stdout_path)
            continue;
        const model::Files files{as_model(row.test.in), as_model(row.test.out), as_model(row.test.ok)};
        for (const unsigned cap : {0u, 1u, 10u, 16u}) {
            const std::string path = std::string(argv[1]) + "/" + row.name + "-" + std::to_string(cap);
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << fuzz_input::encode(files, cap);
            if (!f.flush()) {
                std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("wrote %zu seeds\n", written);
    return 0;
}
