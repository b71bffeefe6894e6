// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// Must stay usable in a constant expression: graders/ejudge.cpp initialises its constexpr kText
// from this call.
constexpr AdapterHelp ejudge_help()
{
    // The statuses repeat by hand those of status_of() and kCheckFailed in graders/ejudge.cpp, so
    // change both together; a command with two files, one too few, exits 6.
    return {"checker-ejudge", "checker-ejudge [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [ARGS...]",
        "A checker in ejudge's protocol (the problem's check_cmd, with use_corr), as\n"
        "testlib's ejudge build behaves: grades OUTPUT against ANSWER for the line\n"
        "count in INPUT; ARGS are ignored. The message goes to standard error after\n"
        "testlib's word for the class.\n"
        "Exit status: 0 ok, 5 wrong answer, 4 presentation error (an output that\n"
        "ends early, has an over-long line or is missing), 6 check failed (a judge\n"
        "fault: a broken input, an answer that cannot be opened, a usage error).\n"};
}
