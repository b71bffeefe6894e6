// The checker's behaviour as a table: files in, exact stdout, stderr and
// status out.
// The end-to-end test runs it; the fuzz corpus is seeded from it.
#pragma once

#include "harness.h"

#include <ostream>
#include <string>
#include <vector>

namespace rows {

struct Row {
    const char* name;
    harness::Test test;
    std::string stdout_bytes;
    int status = 0;
    const char* stdout_path = nullptr;  // where standard output goes, if not captured
    std::string stderr_bytes = {};      // all of standard error
    harness::Limit limit = {};          // a resource limit in the child
    int dir_mode = -1;                  // the directory's mode, where permissions bite (harness::Options)
};

const std::vector<Row>& table();

// Test names are enough in gtest's listing; the bytes are shown on failure.
inline void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

}  // namespace rows
