// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// Takes no parameters and reads no state, so a caller can keep the result as a constant.
constexpr AdapterHelp syzoj_help()
{
    // The usage names a directory, not operands, because the three file names are fixed; the
    // statuses therefore list no usage error, unlike checker-kilonova's.
    return {"checker-syzoj", "checker-syzoj, run in the directory of input, user_out and answer",
        "A special judge in SYZOJ's protocol (judge-v3, Hydro's syzoj mode), with\n"
        "no arguments: grades user_out against answer for the line count in input.\n"
        "Standard output: the score out of 100, 100 or 0; standard error: the\n"
        "task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "answer, the checker's environment failing it): nothing on standard\n"
        "output, the cause on standard error.\n"};
}
