// Each adapter's usage line and the text its --help gives after it: one
// source per adapter, graders/help/NAME.h, which that adapter prints and
// the adapters' test expects (the test also holds the usage line's
// arguments and the exit statuses against the man page). A header each,
// not one for all: a grader's single-file source, which its organiser
// reads, holds its own text and none of the other adapters'.
#pragma once

struct AdapterHelp {
    const char* name;   // the program's name in the build
    const char* usage;  // its usage line, which begins with that name
    // The protocol and the exit statuses, in a few lines, each with its
    // line end.
    const char* help;
};
