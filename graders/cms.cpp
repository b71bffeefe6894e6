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

#include "graders/help/cms.h"
#include "src/cms_protocol.h"

int main(int argc, char** argv)
{
    const AdapterHelp text = cms_help();
    const CmsComparator program = {text.name, text.usage, text.help, true, AdminLine::written};
    return run_cms_comparator(argc, argv, program);
}
