// The program's full scan of the large sample Mac, run as the headless tool
// brisqo-scan in a process of its own (so that its peak memory is its own),
// against the plainest walk of the same tree: readdir and lstat of every
// entry, on one thread. Scan and walk alternate, and the medians are compared.
//
// BM_WholeScanCpuAgainstFindWalk compares the CPU time (and the wall time)
// of the whole process with one find(1) walk of the tree printing every size.
// BM_WholeScanWithSizesAgainstLstatWalk times the whole process, from its
// start to its exit: start-up and knowledge base, the scan, the sizes of every
// listed file, and the printing of the lists. BM_FullScanAgainstLstatWalk
// times the scan alone as the tool measures it (from the request to
// "ScanFinishedNotification"), without sizes. The counters give both times,
// the ratio scan / walk and the tool's peak resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LargeTree.h"
#include "ToolSpawner.h"

namespace {

struct ScanRun {
    bool ok = false;
    double seconds = 0;       // as the tool reports it
    double processSeconds = 0;  // from the start of the process to its end
    double peakMiB = 0;       // the tool's peak resident memory
    uint64_t entries = 0;     // list entries printed
};

// Runs brisqo-scan on the tree and reads its report of itself.
ScanRun runScanTool(const std::string& root, bool withSizes) {
    ScanRun run;
    std::vector<std::string> arguments;
    if (!withSizes) arguments.push_back("--no-sizes");
    ToolRun tool = runTool(BRISQO_SCAN_TOOL, arguments, root);
    if (!tool.ok) return run;
    run.processSeconds = tool.seconds;
    run.peakMiB = tool.peakMiB;
    const std::string& text = tool.output;
    const std::string key = "{\"seconds\":";
    auto at = text.rfind(key);
    if (at == std::string::npos) return run;
    run.seconds = std::strtod(text.c_str() + at + key.size(), nullptr);
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') ++run.entries;
    run.ok = true;
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Scan and walk alternate, so that both meet the same load of the machine.
void compareWithWalk(benchmark::State& state, bool withSizes) {
    const std::string root = largeTree().physical;
    // Warm the file system's caches for both.
    runScanTool(root, withSizes);
    lstatWalk(root);

    std::vector<double> scans, walks;
    double peak = 0;
    uint64_t entries = 0, walked = 0;
    for (auto _ : state) {
        ScanRun scan = runScanTool(root, withSizes);
        if (!scan.ok) {
            state.SkipWithError("brisqo-scan failed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        walked = lstatWalk(root);
        const double walk = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = withSizes ? scan.processSeconds : scan.seconds;
        state.SetIterationTime(seconds);
        scans.push_back(seconds);
        walks.push_back(walk);
        peak = std::max(peak, scan.peakMiB);
        entries = scan.entries;
    }
    if (scans.empty()) return;
    const double scan = median(scans), walk = median(walks);
    state.counters["scan_s"] = scan;
    state.counters["walk_s"] = walk;
    state.counters["ratio"] = walk > 0 ? scan / walk : 0;
    state.counters["peak_MiB"] = peak;
    state.counters["entries"] = double(entries);
    state.counters["walked"] = double(walked);
    std::fprintf(stderr, "%s %.3f s, plain lstat walk %.3f s (%llu entries), ratio scan / walk %.2f, peak %.1f MiB (medians of %zu)\n",
                 withSizes ? "whole scan process with sizes" : "scan without sizes (tool's timer)", scan, walk,
                 (unsigned long long)walked, walk > 0 ? scan / walk : 0.0, peak, scans.size());
}

// The scan's own work: CPU time (user and system) of a whole brisqo-scan with
// sizes against one walk of the same tree by find(1) printing every size,
// both as processes of their own, alternated; medians of the pairs' ratios,
// so that a drift of the machine's speed meets both sides of each pair.
// BRISQO_BENCH_SCAN_TOOL names another brisqo-scan (an earlier build's
// bundle copied aside) to measure instead, for a before-and-after on one machine.
void BM_WholeScanCpuAgainstFindWalk(benchmark::State& state) {
    const std::string root = largeTree().physical;
    const char* other = std::getenv("BRISQO_BENCH_SCAN_TOOL");
    const std::string tool = other && *other ? other : BRISQO_SCAN_TOOL;
    const std::string find = "/usr/bin/find";
    // A backslash and an n, which find turns into a newline itself: the
    // spawner takes each request as one line.
    const std::vector<std::string> findArguments = {root, "-printf", "%s\\n"};
    // Warm the file system's caches for both.
    runTool(tool, {}, root);
    runTool(find, findArguments, root);

    std::vector<double> cpuRatios, wallRatios, scanCpu, findCpu, scanWall, findWall;
    double peak = 0;
    for (auto _ : state) {
        ToolRun scan = runTool(tool, {}, root);
        ToolRun walk = runTool(find, findArguments, root);
        if (!scan.ok || !walk.ok || walk.cpuSeconds <= 0 || walk.seconds <= 0) {
            state.SkipWithError("brisqo-scan or find failed");
            return;
        }
        state.SetIterationTime(scan.cpuSeconds);
        cpuRatios.push_back(scan.cpuSeconds / walk.cpuSeconds);
        wallRatios.push_back(scan.seconds / walk.seconds);
        scanCpu.push_back(scan.cpuSeconds);
        findCpu.push_back(walk.cpuSeconds);
        scanWall.push_back(scan.seconds);
        findWall.push_back(walk.seconds);
        peak = std::max(peak, scan.peakMiB);
    }
    if (cpuRatios.empty()) return;
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["wall_ratio"] = median(wallRatios);
    state.counters["peak_MiB"] = peak;
    std::fprintf(stderr,
                 "%s: whole scan with sizes: cpu %.3f s, wall %.3f s; find walk: cpu %.3f s, wall %.3f s; "
                 "ratio cpu %.2f, wall %.2f; scan peak %.1f MiB (medians of %zu pairs)\n",
                 tool.c_str(), median(scanCpu), median(scanWall), median(findCpu), median(findWall), median(cpuRatios),
                 median(wallRatios), peak, cpuRatios.size());
}
BENCHMARK(BM_WholeScanCpuAgainstFindWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_WholeScanWithSizesAgainstLstatWalk(benchmark::State& state) { compareWithWalk(state, true); }
BENCHMARK(BM_WholeScanWithSizesAgainstLstatWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FullScanAgainstLstatWalk(benchmark::State& state) { compareWithWalk(state, false); }
BENCHMARK(BM_FullScanAgainstLstatWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
