// The line that decided a verdict, as the judges need to see it: shared by
// checker-explain and the graders' feedback for judges.
#pragma once

#include "text_stream.h"
#include "verdict.h"

#include <string>

// Where a line decided the verdict, that line in words, with no content of
// either file ("line 2 differs at character 5"); empty otherwise. `out` is
// the output's stream after the run.
std::string deciding_line(const Outcome& outcome, const TextModeStream& out);

// The lines checker-explain prints after the verdict: the deciding line and
// both lines as read, escaped and cut around the first difference; empty
// where no line decided.
std::string explanation(const Outcome& outcome, const TextModeStream& out);
