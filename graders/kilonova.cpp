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

#include "graders/help/kilonova.h"
#include "src/cms_protocol.h"

int main(int argc, char** argv)
{
    const AdapterHelp text = kilonova_help();
    const CmsComparator program = {text.name, text.usage, text.help, false, AdminLine::left_out};
    return run_cms_comparator(argc, argv, program);
}
