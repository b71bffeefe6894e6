// The rows of the kernel table that a test of one kernel runs: each build
// of that kernel once, under the least capable row that holds it (the one
// more processors run), named by that row's level.
#pragma once

#include "src/kernels.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

template <typename Fn>
std::vector<Kernels> rows_of_each_build(Fn Kernels::*kernel)
{
    std::vector<Kernels> rows;
    const KernelTable table = kernel_table();
    for (const Kernels* row = table.begin(); row != table.end(); ++row) {
        bool below = false;
        for (const Kernels* later = row + 1; later != table.end(); ++later)
            below |= later->*kernel == row->*kernel;
        if (!below)
            rows.push_back(*row);
    }
    return rows;
}

inline std::string level_name(const ::testing::TestParamInfo<Kernels>& row) { return row.param.level; }

// gtest's listing names the row, not its bytes; beside the type, where
// gtest looks for it.
inline void PrintTo(const Kernels& row, std::ostream* os) { *os << row.level; }
