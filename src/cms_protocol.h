// CMS's comparator protocol (INPUT CORRECT_OUTPUT CONTESTANT_OUTPUT, the
// score on standard output, the message on standard error, exit 1 on a
// judge fault), spoken by checker-cms and by checker-kilonova: Kilonova's
// standard checkers are called the same way. They differ only in who reads
// standard error.
#pragma once

// CMS shows the contestant the first line of standard error and the admins
// the "ADMIN_MESSAGE: " lines after it. Kilonova shows the whole of it,
// trimmed, to the contestant as the test's verdict, so there only the
// task's message may be written.
enum class AdminLine { written, left_out };

struct CmsComparator {
    const char* name;   // the program's name in the build, for --version
    const char* usage;  // its usage line
    const char* help;   // its protocol and exit statuses, for --help
    // BatchAndOutput's fourth argument, batch or outputonly; Kilonova
    // never passes one.
    bool takes_task_type;
    AdminLine admin;
};

// The whole program: arguments, verdict, what is written; the exit status.
int run_cms_comparator(int argc, char** argv, const CmsComparator& program);
