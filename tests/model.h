// An independent, deliberately plain model of the checker: what verdict a
// test's three files must get. It works on whole byte strings and shares no
// code with the checker, so that the two can be compared on any input.
#pragma once

#include <optional>
#include <string>

namespace model {

// A file's bytes, or nothing for a file that is missing or cannot be opened.
using MaybeFile = std::optional<std::string>;

struct Files {
    MaybeFile in, out, ok;
};

// The exact text the checker must write on standard output.
std::string verdict(const Files& files);

// A file's bytes as text mode reads them: every CR LF pair as LF.
std::string text_mode(const std::string& raw);

}  // namespace model
