#pragma once

#include <string>
#include <vector>

// Runs command-line tools for the benchmarks from a small program of its own
// (brisqo-bench-spawner). A child forked from the benchmark itself would count
// the benchmark's memory in its own peak (a forked process starts with its
// parent's pages, and the peak survives exec); children of the spawner start
// from almost nothing, so their peak is their own.

// Starts the spawner (a program of its own); call once, before runTool.
void startToolSpawner();

struct ToolRun {
    bool ok = false;        // ran and exited with status 0
    double seconds = 0;     // from fork to exit, as the spawner saw it
    double peakMiB = 0;     // the tool's peak resident memory
    double cpuSeconds = 0;  // the tool's user and system time
    std::string output;     // what it printed on its standard output
};

// Runs `program` with `arguments`, BRISQO_ROOT set to `root`.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& root);
