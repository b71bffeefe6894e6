// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// The members point to string literals, which live as long as the program, so the struct owns
// nothing and can be copied.
constexpr AdapterHelp kilonova_help()
{
    // The correct output is second and the contestant's third, the reverse of checker-ejudge's
    // order.
    return {"checker-kilonova", "checker-kilonova INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT",
        "Kilonova's standard checker, the problem's executable attachment checker.cpp:\n"
        "grades CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
        "Standard output: the score, 1.0 or 0.0. Standard error: the task's message\n"
        "alone, which Kilonova shows the contestant.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it, a usage error): nothing\n"
        "on standard output, the cause on standard error.\n"};
}
