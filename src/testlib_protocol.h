// testlib's command line and texts, as a checker built with testlib 0.9
// reads and writes them: checker-testlib speaks them, and checker-ejudge
// as testlib's ejudge build does.
#pragma once

#include "adapter.h"

#include <string>
#include <vector>

struct TestlibCommand {
    // The arguments after the program's name, `--testset NAME` and
    // `--group NAME` taken out wherever they stand (their values mean
    // nothing to this task).
    std::vector<const char*> files;
    // testlib's text when one of them lacks its value; empty otherwise.
    std::string fault;
};
TestlibCommand testlib_command(int argc, char** argv);

// What testlib writes before the message on standard error: "ok ",
// "wrong answer ", "wrong output format " or "FAIL ".
const char* testlib_prefix(Judged judged);

// The message as testlib shows it, on standard error and in a result file:
// testlib marks a part of its own messages with the bytes 0x0b and 0x11,
// and shows them as '(' and ')' where a message holds one of each, 0x0b
// first. So a path that holds them is shown so too; any other byte is as
// it is.
std::string testlib_printable(const std::string& message);

// The message as testlib's XML result file holds it, after
// testlib_printable: & < > " as entities, every byte from 0x00 to 0x1f as
// '.', every other byte as it is.
std::string testlib_xml_escaped(const std::string& text);
