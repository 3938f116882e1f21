#pragma once

#include <cstdint>
#include <string>

// The large sample Mac the benchmarks run on: laid out on first use in a
// fresh temporary folder (removed at exit) and made the process's root. With
// BRISQO_BENCH_TREE set, that folder is used as it is instead.
struct LargeTree {
    std::string physical;  // the folder that holds the logical "/"
    int applications = 0;  // 0 when an existing folder was given
};

const LargeTree& largeTree();

// The baseline the scan is measured against: a plain walk of a physical
// folder with lstat on every entry, links not followed. Answers the number of
// entries seen.
uint64_t lstatWalk(const std::string& folder);
