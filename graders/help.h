// Each adapter's usage line and the text its --help gives after it: one
// source, which the adapter prints and the adapters' test expects (the test
// also holds the usage line's arguments and the exit statuses against the
// man page). Functions, not objects, so that a program that takes its own
// text from here carries none of the others' in its binary.
#pragma once

struct AdapterHelp {
    const char* name;   // the program's name in the build
    const char* usage;  // its usage line, which begins with that name
    // The protocol and the exit statuses, in a few lines, each with its
    // line end.
    const char* help;
};

constexpr AdapterHelp cms_help()
{
    return {"checker-cms", "checker-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]",
        "CMS's comparator, a Batch task's manager named checker: grades\n"
        "CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
        "Standard output: the score, 1.0 or 0.0. Standard error: the task's message,\n"
        "then, where a line decided, an ADMIN_MESSAGE line for the admins.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it, a usage error): nothing\n"
        "on standard output, the cause on standard error.\n"};
}

constexpr AdapterHelp kilonova_help()
{
    return {"checker-kilonova", "checker-kilonova INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT",
        "Kilonova's standard checker, the problem's executable attachment checker.cpp:\n"
        "grades CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
        "Standard output: the score, 1.0 or 0.0. Standard error: the task's message\n"
        "alone, which Kilonova shows the contestant.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it, a usage error): nothing\n"
        "on standard output, the cause on standard error.\n"};
}

constexpr AdapterHelp kattis_help()
{
    return {"checker-kattis", "checker-kattis INPUT JUDGE_ANSWER FEEDBACK_DIR [ARGS...] < TEAM_OUTPUT",
        "An output validator in the Kattis protocol (problem packages, DOMjudge):\n"
        "grades the team's output against JUDGE_ANSWER for the line count in INPUT.\n"
        "FEEDBACK_DIR gets judgemessage.txt (the verdict, the deciding line) and\n"
        "teammessage.txt (the task's message), or on a judge fault judgeerror.txt\n"
        "(its cause). ARGS are ignored.\n"
        "Exit status: 42 accepted, 43 wrong answer, 1 judge fault (a broken input\n"
        "or reference, the checker's environment failing it, a usage error).\n"};
}

constexpr AdapterHelp testlib_help()
{
    return {"checker-testlib", "checker-testlib [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [RESULT_FILE [-appes]]",
        "A checker in testlib's protocol (Polygon, Codeforces): grades OUTPUT\n"
        "against ANSWER for the line count in INPUT. The message goes to standard\n"
        "error after testlib's word for the class, or alone into RESULT_FILE (with\n"
        "-appes, in testlib's XML form).\n"
        "Exit status: 0 ok, 1 wrong answer, 2 presentation error (an output that\n"
        "ends early, has an over-long line or is missing), 3 fail (a judge fault:\n"
        "a broken input, an answer that cannot be opened, a usage error).\n"};
}

constexpr AdapterHelp infoarena_help()
{
    return {"checker-infoarena", "checker-infoarena, run in the test's directory (quillbridge.in, quillbridge.out, quillbridge.ok)",
        "An evaluator in infoarena's protocol, with no arguments. Standard output:\n"
        "the points, 10 or 0; standard error: the task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it): nothing on standard\n"
        "output, the cause on standard error.\n"};
}

constexpr AdapterHelp ejudge_help()
{
    return {"checker-ejudge", "checker-ejudge [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [ARGS...]",
        "A checker in ejudge's protocol (the problem's check_cmd, with use_corr), as\n"
        "testlib's ejudge build behaves: grades OUTPUT against ANSWER for the line\n"
        "count in INPUT; ARGS are ignored. The message goes to standard error after\n"
        "testlib's word for the class.\n"
        "Exit status: 0 ok, 5 wrong answer, 4 presentation error (an output that\n"
        "ends early, has an over-long line or is missing), 6 check failed (a judge\n"
        "fault: a broken input, an answer that cannot be opened, a usage error).\n"};
}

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

constexpr AdapterHelp lemon_help()
{
    return {"checker-lemon", "checker-lemon INPUT OUTPUT ANSWER SCORE SCORE_FILE MESSAGE_FILE",
        "A special judge in Lemon's protocol (LemonLime's \"Special judge mode\n"
        "(lemon)\", Hydro's lemon mode): grades OUTPUT against ANSWER for the line\n"
        "count in INPUT. SCORE is the test's full score, a whole number; SCORE_FILE\n"
        "gets the points, SCORE or 0, and MESSAGE_FILE the task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "answer, a SCORE that is no whole number or does not fit an int, a usage\n"
        "error): no SCORE_FILE, the cause on standard error.\n"};
}

constexpr AdapterHelp syzoj_help()
{
    return {"checker-syzoj", "checker-syzoj, run in the directory of input, user_out and answer",
        "A special judge in SYZOJ's protocol (judge-v3, Hydro's syzoj mode), with\n"
        "no arguments: grades user_out against answer for the line count in input.\n"
        "Standard output: the score out of 100, 100 or 0; standard error: the\n"
        "task's message.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "answer, the checker's environment failing it): nothing on standard\n"
        "output, the cause on standard error.\n"};
}
