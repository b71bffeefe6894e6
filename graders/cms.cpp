// checker-cms: the checker as a CMS Batch task's checker manager (also for
// TPS).
//
//   checker-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]
//
// The BatchAndOutput task type adds which way the output came; the task's
// rule is the same for both.
//
// CMS reads the first line of standard output as the score, a float, and
// the first line of standard error as the contestant's message; newer CMS
// shows the judges "ADMIN_MESSAGE: " lines after it. Any other exit status
// than 0 is an evaluation failure, which CMS retries and then leaves the
// submission unscored: a test that cannot be graded never passes as a
// contestant's 0.

#include "src/cms_protocol.h"

int main(int argc, char** argv)
{
    const CmsComparator program = {
        "checker-cms", "checker-cms INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT [batch|outputonly]",
        "CMS's comparator, a Batch task's manager named checker: grades\n"
        "CONTESTANT_OUTPUT against CORRECT_OUTPUT for the line count in INPUT.\n"
        "Standard output: the score, 1.0 or 0.0. Standard error: the task's message,\n"
        "then, where a line decided, an ADMIN_MESSAGE line for the admins.\n"
        "Exit status: 0 with a verdict; 1 on a judge fault (a broken input or\n"
        "reference, the checker's environment failing it, a usage error): nothing\n"
        "on standard output, the cause on standard error.\n",
        true, AdminLine::written};
    return run_cms_comparator(argc, argv, program);
}
