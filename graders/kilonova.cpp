// checker-kilonova: the checker as a Kilonova problem's standard checker
// (the executable attachment checker.cpp).
//
//   checker-kilonova INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT
//
// Kilonova calls it as CMS calls its comparator and reads the score the
// same way (a fraction on standard output), but shows the whole of
// standard error, trimmed, to the contestant as the test's verdict. So
// standard error holds the task's message and nothing else: where a hidden
// test's output first differs would let repeated submissions probe the
// answers. Kilonova reads no exit status: on a judge fault nothing is
// written on standard output, which it shows as "Invalid score", 0 points.

#include "src/cms_protocol.h"

int main(int argc, char** argv)
{
    const CmsComparator program = {
        "checker-kilonova", "checker-kilonova INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT",
        "Kilonova's standard checker, the problem's executable attachment checker.cpp:\n"
        "grades CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
        "Standard output: the score, 1.0 or 0.0. Standard error: the task's message\n"
        "alone, which Kilonova shows the contestant.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it, a usage error): nothing\n"
        "on standard output, the cause on standard error.\n",
        false, AdminLine::left_out};
    return run_cms_comparator(argc, argv, program);
}
