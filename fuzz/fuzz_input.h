// How a fuzz input holds one test: three files (each possibly absent) and a
// cap on the reader's read(2) size, so that buffer edges fall anywhere.
//
//   byte 0      bits 0-2: quillbridge.in, .out, .ok absent; bits 3-7: cap
//   byte 1      length of quillbridge.in (at most 255)
//   bytes 2-3   length of quillbridge.out, little-endian
//   the rest    quillbridge.in, quillbridge.out, then quillbridge.ok
// Lengths are cut to what the input holds.
#pragma once

#include "model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_input {

// read(2) caps the five cap bits choose from; 0 means no cap.
constexpr size_t kCaps[32] = {0,  1,  2,  3,  4,  5,  7,  8,  9,   15,  16,  17,   31,   32,   33,   63,
                              64, 65, 97, 98, 99, 100, 101, 127, 128, 129, 255, 256, 257, 1000, 4096, 0};

struct Test {
    model::Files files;
    size_t read_cap = 0;
};

inline Test decode(const uint8_t* data, size_t size)
{
    Test t;
    if (size < 4)
        return t;  // no files at all
    const unsigned flags = data[0];
    size_t in_len = data[1];
    size_t out_len = size_t(data[2]) | size_t(data[3]) << 8;
    const char* p = reinterpret_cast<const char*>(data + 4);
    size_t left = size - 4;
    in_len = in_len < left ? in_len : left;
    const std::string in(p, in_len);
    p += in_len;
    left -= in_len;
    out_len = out_len < left ? out_len : left;
    const std::string out(p, out_len);
    const std::string ok(p + out_len, left - out_len);
    if (!(flags & 1))
        t.files.in = in;
    if (!(flags & 2))
        t.files.out = out;
    if (!(flags & 4))
        t.files.ok = ok;
    t.read_cap = kCaps[flags >> 3];
    return t;
}

inline std::string encode(const model::Files& f, unsigned cap_index)
{
    const std::string in = f.in.value_or("").substr(0, 255);
    const std::string out = f.out.value_or("").substr(0, 65535);
    std::string s;
    s += static_cast<char>((cap_index & 31) << 3 | (f.in ? 0 : 1) | (f.out ? 0 : 2) | (f.ok ? 0 : 4));
    s += static_cast<char>(in.size());
    s += static_cast<char>(out.size() & 0xff);
    s += static_cast<char>(out.size() >> 8);
    return s + in + out + f.ok.value_or("");
}

}  // namespace fuzz_input
