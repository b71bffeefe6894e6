// Output checker of the task "quillbridge". Run in the test's directory, it
// compares the contestant's quillbridge.out with the reference answer
// quillbridge.ok, for as many lines as quillbridge.in names, and writes the
// verdict on standard output. Exit status 0 means the verdict was written;
// 1 means none was: the write failed, or the checker's environment failed
// it (told on standard error).

#include "checker_version.h"
#include "src/text_stream.h"
#include "src/verdict.h"

// The checker reads no arguments, so it cannot answer --version; its binary
// carries the version instead, for `strings checker | grep quillbridge`.
static const char kVersionTag[] = "quillbridge-checker " CHECKER_VERSION;

// Opened before main, in this order, and closed after it in the reverse
// order; before them, the platform layer's header has made sure that
// standard input, output and error are open, so that none of these is one.
TextModeStream fin(kInputFile.name, kInputFile.links);
TextModeStream fout(kOutputFile.name, kOutputFile.links);
TextModeStream fok(kReferenceFile.name, kReferenceFile.links);

int main()
{
    // A use that no compiler sees through and that costs no work, so that
    // neither it nor a linker dropping unused sections loses the tag.
    asm volatile("" : : "r"(kVersionTag));
    platform::keep_failed_writes_as_errors();
    const Outcome outcome = run_verdict(fin, fout, fok);
    if (outcome.verdict == Verdict::checker_fault) {
        write_fault(outcome, path_of(kTestPaths, outcome.fault_on));
        return 1;
    }
    return write_verdict(outcome.verdict) ? 0 : 1;
}
