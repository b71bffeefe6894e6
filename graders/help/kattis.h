// The usage line and --help text of one adapter, their one home (graders/help.h).
#pragma once

#include "graders/help.h"

// A constexpr function is implicitly inline, so several sources of one program can include this
// header without a duplicate definition.
constexpr AdapterHelp kattis_help()
{
    // The team's output comes by redirection, not as an operand, so FEEDBACK_DIR is third. Status
    // 1 keeps a judge fault apart from both verdicts.
    return {"checker-kattis", "checker-kattis INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGS...] < TEAM_OUTPUT",
        "An output validator in the Kattis protocol (problem packages, DOMjudge):\n"
        "grades the team's output against JUDGE_ANSWER for the line count in INPUT.\n"
        "FEEDBACK_DIR gets judgemessage.txt (the verdict, the deciding line) and\n"
        "teammessage.txt (the task's message), or on a judge fault judgeerror.txt\n"
        "(its cause). ARGS are ignored.\n"
        "Exit status: 42 accepted, 43 wrong answer, 1 judge fault (a broken input\n"
        "or reference, the checker's environment failing it, a usage error).\n"};
}
