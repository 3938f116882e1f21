// The program's full scan of the large sample Mac, run as the headless tool
// brisqo-scan in a process of its own (so that its peak memory is its own),
// against the plainest walk of the same tree: readdir and lstat of every
// entry. The counters give the scan's time as the tool measures it (from the
// request to "ScanFinishedNotification"), its peak resident memory, the walk's
// time and the ratio scan / walk.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LargeTree.h"

namespace {

struct ScanRun {
    bool ok = false;
    double seconds = 0;       // as the tool reports it
    double peakMiB = 0;       // the tool's peak resident memory
    uint64_t entries = 0;     // list entries printed
};

// Runs brisqo-scan on the tree and reads its report of itself.
ScanRun runScanTool(const std::string& root) {
    ScanRun run;
    int out[2];
    if (::pipe(out) != 0) return run;
    pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("BRISQO_ROOT", root.c_str(), 1);
        ::execl(BRISQO_SCAN_TOOL, BRISQO_SCAN_TOOL, "--no-sizes", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    const std::string key = "{\"seconds\":";
    auto at = text.rfind(key);
    if (at == std::string::npos) return run;
    run.seconds = std::strtod(text.c_str() + at + key.size(), nullptr);
    for (char c : text.substr(0, at))
        if (c == '\n') ++run.entries;
    run.ok = true;
    return run;
}

void BM_FullScanAgainstLstatWalk(benchmark::State& state) {
    const std::string root = largeTree().physical;
    // Warm the file system's caches for both.
    runScanTool(root);
    lstatWalk(root);

    double scanTotal = 0, walkTotal = 0, peak = 0;
    uint64_t entries = 0, walked = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        ScanRun scan = runScanTool(root);
        if (!scan.ok) {
            state.SkipWithError("brisqo-scan failed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        walked = lstatWalk(root);
        const double walk = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(scan.seconds);
        scanTotal += scan.seconds;
        walkTotal += walk;
        peak = std::max(peak, scan.peakMiB);
        entries = scan.entries;
        ++runs;
    }
    if (runs == 0) return;
    const double scan = scanTotal / double(runs), walk = walkTotal / double(runs);
    state.counters["scan_s"] = scan;
    state.counters["walk_s"] = walk;
    state.counters["ratio"] = walk > 0 ? scan / walk : 0;
    state.counters["peak_MiB"] = peak;
    state.counters["entries"] = double(entries);
    state.counters["walked"] = double(walked);
    std::fprintf(stderr, "full scan %.3f s, plain lstat walk %.3f s (%llu entries), ratio scan / walk %.2f, peak %.1f MiB\n",
                 scan, walk, (unsigned long long)walked, walk > 0 ? scan / walk : 0.0, peak);
}
BENCHMARK(BM_FullScanAgainstLstatWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
