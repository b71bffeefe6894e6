// What the graders' adapters share: how a verdict maps onto a grader's
// classes, the texts they write, and how they take a test's files by path.
// Each adapter (graders/*.cpp) only puts these together in its protocol.
#pragma once

#include "text_stream.h"
#include "verdict.h"

#include <cstddef>
#include <string>

// The classes every grader knows. A judge fault is a test that cannot be
// graded: a broken input, a reference missing where lines must be compared,
// or the checker's own environment failing it. It must reach the judges
// through the grader's error channel, never pass as a contestant's 0.
enum class Judged { accepted, wrong, presentation, judge_fault };

// A missing output or one that ends early or has an over-long line is a
// presentation error where the grader has that class, a wrong answer
// elsewhere.
Judged judged(Verdict verdict);

// When the reference must open: where a line is compared (the task's rule),
// or always (a protocol that fails a test whose answer file cannot be
// opened, whatever its count).
enum class Reference { when_compared, always };

// Who put the contestant's output at the path the adapter is given: the
// contestant's program, writing it in place (its mode is the contestant's
// doing: a file it may not read keeps the verdict of a missing output), or
// the grader, copying it there (the copy's mode is the grader's: a
// permission refused on it is a judge fault). Each adapter says which, from
// its grader's code.
enum class OutputFile { written_in_place, copied_by_grader };

// Opens the streams by path, under the file rules of the checker (the
// contestant's output: no link followed, a regular file, not the reference
// itself unless the grader gave the very same path for both; the grader's
// input and reference: links followed), and grades, the test before the
// output: every adapter reports a broken test as a judge fault, even when
// the output is missing too.
Outcome grade_paths(const TestPaths& paths, TextModeStream& in, TextModeStream& out, TextModeStream& ok,
                    Reference reference = Reference::when_compared,
                    OutputFile output = OutputFile::written_in_place);

// The same with the output on standard input (a file or a pipe), which the
// grader captured itself: any file it redirected there is the output, the
// reference included. `paths.output` only names it in messages.
Outcome grade_standard_input(const TestPaths& paths, TextModeStream& in, TextModeStream& out, TextModeStream& ok);

// One line for the judges, without a line end, on a judge fault: which file
// and what is wrong with it, or the checker's environment's cause.
std::string judge_fault_text(const Outcome& outcome, const TestPaths& paths);

// Whether start_adapter answered the call itself, and then with which exit
// status: `if (const auto answered = start_adapter(...)) return *answered;`
// (what std::optional<int> would be, which C++11 lacks).
struct Answered {
    bool answered;
    int status;
    explicit operator bool() const { return answered; }
    int operator*() const { return status; }
};

// What every adapter, and checker-explain, does first: its arguments
// become UTF-8 (on Windows, from the UTF-16 command line), a write that
// fails (a closed pipe, a file-size limit) stays a failed write, and a
// sole `--version` or `--help` argument is answered with the version or
// the help: the usage line, then `help`, the lines after it (the protocol
// and the exit statuses, each line with its line end), if given.
// Answered with the exit status when it answered one of those; not
// answered when the run goes on. (Standard input, output and error are
// kept open by the platform layer before main.)
Answered start_adapter(int& argc, char**& argv, const char* name, const char* usage, const char* help = nullptr);

// Whole strings to the standard streams; false if they could not be written.
bool write_out(const std::string& text);
bool write_err(const std::string& text);

// "usage: " and the line, on standard error, for a call the program cannot
// serve.
void write_usage(const char* line);

// Graders cap what a checker writes, its feedback files included: no file
// written through write_small_file is longer than this.
constexpr size_t kMaxFeedback = 4096;

// Creates or replaces the file at `path` with `bytes` (cut to kMaxFeedback).
// False if the file could not be written in full, with the cause in `why`:
// among others, when `path` is there and is not a regular file (a FIFO, a
// device, a symbolic link), which is never opened so that it could block.
bool write_small_file(const std::string& path, const std::string& bytes, std::string& why);

// The judges' line, without a line end, for a file that write_small_file
// could not write, with its `why`.
std::string cannot_write_text(const std::string& path, const std::string& why);

// `name` inside directory `dir`, which may or may not end with '/'.
std::string path_in(const std::string& dir, const char* name);
