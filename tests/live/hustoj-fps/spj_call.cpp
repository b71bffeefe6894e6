// Calls HUSTOJ's own special_judge() (core/judge_client/judge_client.cc),
// cut out of the checkout by run.sh, on one test: what the judge client
// does after the contestant's program ran. Its environment is stubbed:
// the judge user is the caller, and execute_cmd (a chgrp of the files to
// the judge group) only prints what it would run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#define BUFFER_SIZE 4096
#define STD_MB 1048576LL
#define STD_F_LIM (STD_MB << 9)
#define FIFO_INTER "p_interactor"
#define DIFF_FILE "diff.out"
#define OJ_RE 10

static int DEBUG = 1;
static uid_t judge_uid;
static gid_t judge_gid;

static int execute_cmd(const char *fmt, ...)
{
    char cmd[BUFFER_SIZE];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(cmd, sizeof cmd, fmt, ap);
    va_end(ap);
    std::printf("(not run) %s\n", cmd);
    return 0;
}

#include "extracted.inc"

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: spj_call OJ_HOME PROBLEM_ID INFILE OUTFILE USERFILE\n");
        return 2;
    }
    judge_uid = getuid();
    judge_gid = getgid();
    double mark = 0;
    int ret = special_judge(argv[1], std::atoi(argv[2]), argv[3], argv[4], argv[5], &mark, 1);
    // judge_solution: a non-zero special judge is a wrong answer.
    std::printf("special_judge returned %d: %s\n", ret, ret == 0 ? "Accepted (OJ_AC)" : "Wrong Answer (OJ_WA)");
    return 0;
}
