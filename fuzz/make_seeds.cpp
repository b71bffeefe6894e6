// Writes the fuzz target's seed corpus into a directory: every row of the
// end-to-end table that is made of plain files, each under a few read caps.

#include "fuzz_input.h"
#include "rows.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// Tests that reach the block paths: a reference that ends long before the
// count, with the output going on in empty lines (LF, CR LF, mixed, then a
// lone CR or a NUL), and equal lines with CR LF on the reference's side.
std::vector<std::pair<std::string, model::Files>> generated()
{
    std::vector<std::pair<std::string, model::Files>> v;
    const char* const ends[] = {"", "\r", "\r\r\n", "x\n"};
    for (const char* eol : {"\n", "\r\n", "mixed"}) {
        for (const char* end : ends) {
            std::string out = "a\n";
            for (size_t i = 0; out.size() < 3000; ++i)
                out += std::string(eol) == "mixed" ? (i % 7 == 3 ? "\r\n" : "\n") : eol;
            out += end;
            const std::string name = std::string("ended-") + (eol[0] == '\n' ? "lf" : eol[0] == '\r' ? "crlf" : "mixed") +
                                     "-" + std::to_string(std::string(end).size());
            v.push_back({name, {std::string("1 2000\n"), out, std::string("a")}});
        }
    }
    v.push_back({"ended-nul", {std::string("1 900\n"), std::string(800, '\n') + std::string("\0\n", 2) + "\n", std::string("")}});
    std::string lf, crlf;
    for (int i = 0; lf.size() < 3000; ++i) {
        const std::string line(static_cast<size_t>(i % 13), static_cast<char>('a' + i % 5));
        lf += line + "\n";
        crlf += line + "\r\n";
    }
    v.push_back({"crlf-reference", {std::string("1 300\n"), lf, crlf}});
    v.push_back({"crlf-output", {std::string("1 300\n"), crlf, lf}});
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    size_t written = 0;
    // One seed per read cap, named after the test and the cap.
    const auto write_seeds = [&](const std::string& name, const model::Files& files,
                                 std::initializer_list<unsigned> caps) {
        for (const unsigned cap : caps) {
            const std::string path = std::string(argv[1]) + "/" + name + "-" + std::to_string(cap);
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << fuzz_input::encode(files, cap);
            if (!f.flush()) {
                std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
                return false;
            }
            ++written;
        }
        return true;
    };
    for (const rows::Row& row : rows::table()) {
        if (!plain(row.test.in) || !plain(row.test.out) || !plain(row.test.ok) || row.stdout_path)
            continue;
        const model::Files files{as_model(row.test.in), as_model(row.test.out), as_model(row.test.ok)};
        if (!write_seeds(row.name, files, {0u, 1u, 10u, 16u}))
            return 1;
    }
    for (const auto& [name, files] : generated())
        if (!write_seeds(name, files, {0u, 1u, 10u, 16u, 22u}))
            return 1;
    std::printf("wrote %zu seed%s\n", written, written == 1 ? "" : "s");
    return 0;
}
