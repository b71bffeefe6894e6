// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

constexpr AdapterHelp hustoj_help()
{
    return {"checker-hustoj", "checker-hustoj INPUT ANSWER OUTPUT",
        "A special judge in HUSTOJ's protocol (also Hydro's hustoj mode): grades\n"
        "OUTPUT against ANSWER for the line count in INPUT and writes the task's\n"
        "message on standard output.\n"
        "Exit status: 0 accepted, 1 otherwise. The protocol has no judge-error\n"
        "channel: a judge fault rejects too, its cause on standard output and\n"
        "standard error. Check the tests with check-tests before the contest.\n"};
}
