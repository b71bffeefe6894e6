#include "text_stream.h"

#include "crlf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool TextModeStream::open(const char* path, Links links)
{
    close();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. Anything that is not a regular file is refused after fstat.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    int fd;
    do
        fd = ::open(path, flags);
    while (fd < 0 && errno == EINTR);
    return fd >= 0 && adopt(fd);
}

bool TextModeStream::adopt(int fd)
{
    close();
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    state_ = 0;
    return true;
}

void TextModeStream::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    state_ = kFail;
    exhausted_ = error_ = false;
    bytes_read_ = 0;
    next_read_ = kFirstRead;
    read_cap_ = kMaxRead;
    pos_ = clean_end_ = end_ = 0;
}

bool TextModeStream::same_file(const TextModeStream& other) const
{
    return is_open() && other.is_open() && dev_ == other.dev_ && ino_ == other.ino_;
}

// Reads more raw bytes. False at the end of the file or on a read error.
bool TextModeStream::read_more()
{
    if (fd_ < 0 || exhausted_ || error_)
        return false;
    std::memmove(buf_, buf_ + pos_, end_ - pos_);
    clean_end_ -= pos_;
    end_ -= pos_;
    pos_ = 0;
    for (;;) {
        const size_t want = std::min({next_read_, read_cap_, sizeof buf_ - end_});
        const ssize_t got = ::read(fd_, buf_ + end_, want);
        if (got > 0) {
            next_read_ = std::min(next_read_ * 2, kMaxRead);
            end_ += static_cast<size_t>(got);
            bytes_read_ += static_cast<uint64_t>(got);
            return true;
        }
        if (got == 0)
            exhausted_ = true;
        else if (errno == EINTR)
            continue;
        else
            error_ = true;
        return false;
    }
}

bool TextModeStream::translate()
{
    if (clean_end_ == end_)
        return false;
    const size_t before = clean_end_;
    bool trailing_cr;
    clean_end_ += crlf_to_lf(buf_ + clean_end_, end_ - clean_end_, trailing_cr);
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
