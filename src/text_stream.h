// A read-only file stream that behaves like a C runtime's buffered text-mode
// input on a platform where text mode turns every CR LF pair into LF.
//
// The checker's rules are written in terms of such a stream: the end-of-file,
// failed and bad flags, a bounded line read and a formatted integer read.
// Linux has no text mode, so the translation happens here, in the buffer,
// as the bytes arrive.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdint>

class TextModeStream {
public:
    // A buffer for one line: at most 99 characters and a NUL.
    static constexpr size_t kLineBuffer = 100;
    static constexpr size_t kMaxLine = kLineBuffer - 1;

    using Links = platform::Links;

    TextModeStream() = default;
    TextModeStream(const char* path, Links links) { open(path, links); }
    ~TextModeStream() { close(); }
    TextModeStream(const TextModeStream&) = delete;
    TextModeStream& operator=(const TextModeStream&) = delete;

    // Opens a regular file for reading. Anything else (missing, unreadable,
    // a directory, FIFO, socket or device, or a symbolic link when links are
    // refused) leaves the stream failed. The open never blocks.
    bool open(const char* path, Links links);
    // Adopts an open file, under the same regular-file rule.
    bool adopt(platform::Handle file);
    // Reads standard input: a regular file or a pipe.
    bool open_standard_input();
    void close();

    bool is_open() const { return file_ != platform::kNoFile; }
    bool good() const { return state_ == 0; }
    bool eof() const { return (state_ & kEof) != 0; }
    bool fail() const { return (state_ & (kFail | kBad)) != 0; }
    bool bad() const { return (state_ & kBad) != 0; }

    // True when both streams are open on the same file (device and inode).
    bool same_file(const TextModeStream& other) const;

    // The checker's environment failed this stream, in its open or in a
    // read: what happened says nothing about the file. The code says why.
    bool faulted() const { return fault_ != 0; }
    platform::Error fault() const { return fault_; }

    // The open was refused permission on the file itself: its code, or 0.
    platform::Error denied() const { return denied_; }

    // The bounded line read: up to 99 characters of the next line into
    // `line`, NUL-terminated; the LF is taken and not stored. A line of 100
    // or more characters, a read from a stream that is not good, or a read
    // that takes nothing at all leaves the stream failed. Returns the number
    // of characters stored, NULs included.
    size_t getline(char (&line)[kLineBuffer]);

    // Formatted read of a signed 32-bit decimal integer after white space.
    // No digits, or a value out of range, leaves the stream failed.
    bool read_int(int32_t& value);

    // The bytes buffered and not yet consumed, for block-wise comparison.
    // The first clean_size() of them are text already; after those, raw
    // bytes of the file, where a CR may be the first half of a CR LF pair.
    // Bytes without a raw CR read the same either way, so consuming them
    // through advance() is the same as reading them one by one.
    const char* window() const { return buf_ + pos_; }
    size_t window_size() const { return end_ - pos_; }
    size_t clean_size() const { return clean_end_ - pos_; }
    void advance(size_t n)
    {
        pos_ += n;
        if (clean_end_ < pos_)
            clean_end_ = pos_;
    }
    // Turns the raw bytes of the window into text. Returns whether the
    // clean part grew (it cannot while all that is raw is a last CR whose
    // next byte has not been read).
    bool translate();
    // Reads more when fewer than `want` bytes are buffered and the file may
    // hold more. Never changes the flags; a read error shows up at the next
    // getline or read_int that reaches it.
    void top_up(size_t want);

    // Bytes taken from the file so far, for tests of how early a run stops.
    uint64_t bytes_read() const { return bytes_read_; }

    // Caps every read(2) at `bytes`, so that tests can put a buffer edge
    // anywhere in a small file. close() lifts the cap.
    void cap_reads(size_t bytes) { read_cap_ = bytes ? bytes : 1; }

    // Largest residue a read ever carries over: top_up() keeps at most this
    // much, getline and read_int at most a CR whose next byte is unknown.
    static constexpr size_t kMaxCarry = 256;
    // Reads start at kFirstRead and double up to kMaxRead: a small test,
    // or one decided by its first line, costs one small read, while a long
    // comparison still runs on large blocks.
    static constexpr size_t kFirstRead = 4096;
    static constexpr size_t kMaxRead = 128 * 1024;

private:
    static constexpr unsigned kEof = 1, kFail = 2, kBad = 4;

    bool take(const platform::Opened& opened);
    int peek();
    bool more();
    bool read_more();
    void hit_end() { state_ |= error_ ? (kEof | kBad) : kEof; }

    platform::Handle file_ = platform::kNoFile;
    unsigned state_ = kFail;  // a stream that was never opened is failed
    bool exhausted_ = false;  // a read has found the end
    bool error_ = false;      // a read has failed
    platform::Error fault_ = 0;
    platform::Error denied_ = 0;
    platform::FileId id_ = {0, 0, 0};
    uint64_t bytes_read_ = 0;
    size_t next_read_ = kFirstRead;
    size_t read_cap_ = kMaxRead;
    // buf_[pos_, clean_end_) is text not yet consumed; buf_[clean_end_,
    // end_) is raw bytes of the file, translated when they are needed. The
    // vector scan of the comparison works on raw bytes too, so that a file
    // with LF line ends is never searched for CR on its own.
    size_t pos_ = 0, clean_end_ = 0, end_ = 0;
    // The carry always fits in front of a full read, so each read asks for
    // exactly next_read_ bytes and the buffer edges fall at fixed offsets
    // of the file.
    char buf_[kMaxRead + kMaxCarry];
};
