// Prints the vector paths this build of the reader picks on this processor,
// so that a benchmark figure is never read without the path behind it.
#include "src/crlf.h"
#include "src/line_scan.h"

#include <cstdio>

int main()
{
    std::printf("block scan: %s; CR LF rewrite: %s; empty-line run: %s\n", equal_lines_build(),
                crlf_kernel_name(crlf_best_kernel()), equal_lines_build());
    return 0;
}
