// Output checker of the task "quillbridge". Run in the test's directory, it
// compares the contestant's quillbridge.out with the reference answer
// quillbridge.ok, for as many lines as quillbridge.in names, and writes the
// verdict on standard output. Exit status 0 means the verdict was written.

#include "src/text_stream.h"
#include "src/verdict.h"

#include <csignal>

// Opened before main, in this order, and closed after it in the reverse
// order.
TextModeStream fin(kInputFile.name, kInputFile.links);
TextModeStream fout(kOutputFile.name, kOutputFile.links);
TextModeStream fok(kReferenceFile.name, kReferenceFile.links);

int main()
{
    // A closed pipe on standard output must fail the write, not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    const Outcome outcome = run_verdict(fin, fout, fok);
    return write_verdict(outcome.verdict) ? 0 : 1;
}
