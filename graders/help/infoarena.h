// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

constexpr AdapterHelp infoarena_help()
{
    return {"checker-infoarena", "checker-infoarena, run in the test's directory (quillbridge.in, quillbridge.out, quillbridge.ok)",
        "An evaluator in infoarena's protocol, with no arguments. Standard output:\n"
        "the points, 10 or 0; standard error: the task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it): nothing on standard\n"
        "output, the cause on standard error.\n"};
}
