// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// The classes are checker-ejudge's but the numbers differ: wrong answer is 1 here and 5 there,
// presentation error 2 and 4, fail 3 and 6.
constexpr AdapterHelp testlib_help()
{
    // The brackets nest, so -appes goes only after a RESULT_FILE. Adjacent literals join with
    // nothing between them: a help line without its line end would run into the next.
    return {"checker-testlib", "checker-testlib [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]",
        "A checker in testlib's protocol (Polygon, Codeforces): grades OUTPUT\n"
        "against ANSWER for the line count in INPUT. The message goes to standard\n"
        "error after testlib's word for the class, or alone into RESULT_FILE (with\n"
        "-appes, in testlib's XML form).\n"
        "Exit status: 0 ok, 1 wrong answer, 2 presentation error (an output that\n"
        "ends early, has an over-long line or is missing), 3 fail (a judge fault:\n"
        "a broken input, an answer that cannot be opened, a usage error).\n"};
}
