// Verdicts in test failures, by their text.
#pragma once

#include "src/verdict.h"

#include <ostream>

inline void PrintTo(Verdict verdict, std::ostream* os)
{
    *os << '"' << verdict_text(verdict) << '"';
}
