// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// The struct is filled by position: name, usage, help. All three are const char*, so the compiler
// accepts them in a wrong order too.
constexpr AdapterHelp lemon_help()
{
    // No operand is in brackets: all six are required. A SCORE of 25 gives 25 or 0 points, while
    // 2.5 is a judge fault.
    return {"checker-lemon", "checker-lemon INPUT OUTPUT ANSWER SCORE SCORE_FILE MESSAGE_FILE",
        "A special judge in Lemon's protocol (LemonLime's \"Special judge mode\n"
        "(lemon)\", Hydro's lemon mode): grades OUTPUT against ANSWER for the line\n"
        "count in INPUT. SCORE is the test's full score, a whole number; SCORE_FILE\n"
        "gets the points, SCORE or 0, and MESSAGE_FILE the task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "answer, a SCORE that is no whole number or does not fit an int, a usage\n"
        "error): no SCORE_FILE, the cause on standard error.\n"};
}
