#include "text_stream.h"

#include "kernels.h"

#include <algorithm>
#include <cstring>

// Before C++17 a static constexpr member is no inline variable: one that is
// bound to a reference (std::min takes its arguments so) needs a definition
// of its own, or an unoptimised build fails to link. From C++17 on this
// would only restate the declaration, which is deprecated.
#if __cplusplus < 201703L
constexpr size_t TextModeStream::kLineBuffer;
constexpr size_t TextModeStream::kMaxLine;
constexpr size_t TextModeStream::kMaxCarry;
constexpr size_t TextModeStream::kFirstRead;
constexpr size_t TextModeStream::kMaxRead;
constexpr unsigned TextModeStream::kEof;
constexpr unsigned TextModeStream::kFail;
constexpr unsigned TextModeStream::kBad;
#endif

bool TextModeStream::open(const char* path, Links links)
{
    close();
    return take(platform::open_regular(path, links));
}

bool TextModeStream::adopt(platform::Handle file)
{
    close();
    return take(platform::adopt_regular(file));
}

bool TextModeStream::open_standard_input()
{
    close();
    return take(platform::standard_input());
}

bool TextModeStream::take(const platform::Opened& opened)
{
    if (opened.file == platform::kNoFile) {
        fault_ = opened.fault ? (opened.error ? opened.error : 1) : 0;
        denied_ = opened.denied ? opened.error : 0;
        return false;
    }
    file_ = opened.file;
    id_ = opened.id;
    state_ = 0;
    return true;
}

void TextModeStream::close()
{
    platform::close(file_);
    file_ = platform::kNoFile;
    state_ = kFail;
    exhausted_ = error_ = false;
    fault_ = denied_ = 0;
    bytes_read_ = 0;
    next_read_ = kFirstRead;
    read_cap_ = kMaxRead;
    pos_ = clean_end_ = end_ = 0;
}

bool TextModeStream::same_file(const TextModeStream& other) const
{
    return is_open() && other.is_open() && id_ == other.id_;
}

// Reads more raw bytes. False at the end of the file or on a read error.
bool TextModeStream::read_more()
{
    if (!is_open() || exhausted_ || error_)
        return false;
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    clean_end_ -= pos_;
    end_ -= pos_;
    pos_ = 0;
    const size_t want = std::min({next_read_, read_cap_, sizeof buf_ - end_});
    platform::Error why = 0;
    const ptrdiff_t got = platform::read(file_, buf_ + end_, want, why);
    if (got > 0) {
        next_read_ = std::min(next_read_ * 2, kMaxRead);
        end_ += static_cast<size_t>(got);
        bytes_read_ += static_cast<uint64_t>(got);
        return true;
    }
    if (got == 0) {
        exhausted_ = true;
    } else {
        error_ = true;
        fault_ = why ? why : 1;
    }
    return false;
}

bool TextModeStream::translate()
{
    if (clean_end_ == end_)
        return false;
    const size_t before = clean_end_;
    bool trailing_cr;
    clean_end_ += kernels().crlf_to_lf(buf_ + clean_end_, end_ - clean_end_, trailing_cr);
    end_ = clean_end_;
    if (trailing_cr) {
        // Its next byte decides; at the end of the file there is none, and
        // it is an ordinary character.
        buf_[end_++] = '\r';
        if (exhausted_)
            clean_end_ = end_;
    }
    return clean_end_ > before;
}

void TextModeStream::top_up(size_t want)
{
    if (end_ - pos_ < std::min(want, kMaxCarry))
        read_more();
}

// Makes a byte of text available at pos_, unless the file has none left.
bool TextModeStream::more()
{
    while (pos_ == clean_end_) {
        if (translate())
            break;
        if (!read_more() && !(exhausted_ && translate()))
            return false;
    }
    return true;
}

int TextModeStream::peek()
{
    if (pos_ == clean_end_ && !more())
        return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

size_t TextModeStream::getline(char (&line)[kLineBuffer])
{
    size_t stored = 0;
    if (!good()) {
        line[0] = '\0';
        state_ |= kFail;
        return 0;
    }
    bool took = false;
    for (;;) {
        const int c = peek();
        if (c < 0) {
            hit_end();
            break;
        }
        if (c == '\n') {
            ++pos_;
            took = true;
            break;
        }
        if (stored == kMaxLine) {
            state_ |= kFail;
            break;
        }
        line[stored++] = static_cast<char>(c);
        ++pos_;
        took = true;
    }
    line[stored] = '\0';
    if (!took)
        state_ |= kFail;
    return stored;
}

static bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool TextModeStream::read_int(int32_t& value)
{
    if (!good()) {
        state_ |= kFail;
        return false;
    }
    int c;
    while ((c = peek()) >= 0 && is_space(c))
        ++pos_;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++pos_;
        c = peek();
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so
    // that any run of digits is read whole and still cannot overflow.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    bool digits = false;
    while (c >= '0' && c <= '9') {
        digits = true;
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (c - '0');
        ++pos_;
        c = peek();
    }
    if (c < 0)
        hit_end();
    if (!digits || magnitude > limit) {
        state_ |= kFail;
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
