// The verdict run: one test, three streams, one verdict.
#pragma once

#include "text_stream.h"

#include <cstddef>
#include <cstdint>

// The three files of a test, in its working directory, and how each is
// opened: only the output comes from the contestant, so only its name may
// not be a symbolic link.
struct TestFile {
    const char* name;
    TextModeStream::Links links;
};
constexpr TestFile kInputFile{"quillbridge.in", TextModeStream::Links::follow};
constexpr TestFile kOutputFile{"quillbridge.out", TextModeStream::Links::refuse};
constexpr TestFile kReferenceFile{"quillbridge.ok", TextModeStream::Links::follow};

enum class Verdict {
    correct,        // every compared line is equal
    wrong,          // an output line differs from the reference line
    output_short,   // an output line cannot be read
    no_output,      // the output file cannot be opened (or is not the contestant's)
    invalid_input,  // the input file does not begin with two 32-bit integers
    no_reference,   // lines must be compared and the reference cannot be read
    checker_fault,  // the checker's environment failed it: no verdict can be given
};

// Which file of the test a fault was met on.
enum class Role { input, output, reference };

// The exact text written to standard output for a verdict. A checker fault
// has none: it is told on standard error (fault_text).
const char* verdict_text(Verdict verdict);

// The two parts of that text: the points ("10" or "0", written into `buf`)
// and the task's message after them ("Corect!!!"), for protocols that take
// them apart.
const char* verdict_points(Verdict verdict, char (&buf)[4]);
const char* verdict_message(Verdict verdict);

// What the run found, for tools that explain a verdict: where a line decided
// it, `line` is its number (from 1) and `ref`/`out` hold it as read.
struct Outcome {
    Verdict verdict = Verdict::correct;
    int64_t line = 0;
    char ref[TextModeStream::kLineBuffer] = {};
    char out[TextModeStream::kLineBuffer] = {};
    size_t ref_len = 0;
    size_t out_len = 0;
    // With Verdict::checker_fault: where, and the system's code for why.
    Role fault_on = Role::input;
    platform::Error fault = 0;
};

// Where a grader's protocol departs from the legacy checker's order and
// rules. The defaults are the legacy checker's, which never change.
struct RunRules {
    // The test before the output: a broken input, or a reference missing
    // where it is needed, is found even when the output is missing as well.
    // A protocol with a channel for judge faults must not let a broken test
    // pass as a contestant's 0; the legacy one looks at the output first.
    bool test_first = false;
    // The reference is needed even when no line is compared.
    bool reference_always = false;
    // The output is the grader's own capture of the contestant's program,
    // handed over on standard input: the contestant cannot make it the
    // reference file, so whichever file the grader redirected is taken.
    bool output_from_grader = false;
    // The grader copied the contestant's output to its path: the mode of
    // that copy is the grader's, so a permission refused on it says
    // nothing about the contestant's output.
    bool output_copied_by_grader = false;
    // The grader named the output by the reference's own path, as tools do
    // to confirm that the reference is accepted: its choice, not a link a
    // contestant's program made, so the same file is no refusal then.
    bool output_named_as_reference = false;
};

// Grades one test from its three opened streams.
Outcome run_verdict(TextModeStream& in, TextModeStream& out, TextModeStream& ok, const RunRules& rules = {});

// Writes the verdict text to standard output, in full. False if it could not.
bool write_verdict(Verdict verdict);

// A test's three files as they are named: fixed in the test's directory,
// or as a grader passes them (relative to the working directory, or
// absolute).
struct TestPaths {
    const char* input;
    const char* output;
    const char* reference;
};
// Defined once, in verdict.cpp: a constant of the header's own would be an
// unused variable to clang in every single-file source that never names it.
extern const TestPaths kTestPaths;

// The name of the file in a role.
const char* path_of(const TestPaths& paths, Role role);

// Writes fault_text() and a line end to standard error. False if it could
// not.
bool write_fault(const Outcome& outcome, const char* name);

// The line for the judges on a checker fault, without its line end, in its
// parts: "checker fault: cannot read ", the file by the name it was given
// as (`name`, whatever its length), ": " and the system's cause, written
// into `cause`. In parts, so that no buffer of the checker's cuts a long
// path, or the cause after it, short.
struct FaultText {
    const char* part[4];
};
FaultText fault_text(const Outcome& outcome, const char* name, char (&cause)[256]);
