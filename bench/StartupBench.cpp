// What a person waits for at start-up, from the program itself: the start-up
// probe (bench/startup, Brisqo_Pro with a probe that quits once the list is
// filled) runs in a process of its own, offscreen.
//
// BM_StartupOnSampleMac: on the sample Mac (the generator's default tree),
// the medians of the window's first painting, the scan's end and the list
// filled with every size, each from the process's start, and the resident
// memory then (rss_MiB, peak_MiB) with the number of web processes.
//
// BM_MemoryAroundAPromotionPage: on the sample Mac, offscreen, the program's
// resident memory once the list is filled (before any web page), with the
// product catalogue's page shown, and after that page closed, with the web
// processes' proportional share and what is left of them (medians). Under a
// virtual X server the web engine's OpenGL side counts too: run the probe by
// hand there (bench/startup/StartupProbe.cpp says how).
//
// BM_ProgramScanAgainstScanTool: on the large sample Mac, the program's scan
// from its start to the list filled with every size, against the whole
// brisqo-scan process with sizes on the same tree, run in turn; the ratio is
// of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "LargeTree.h"
#include "SampleTree.h"
#include "ToolSpawner.h"

#if defined(BRISQO_STARTUP_PROBE) && defined(BRISQO_SCAN_TOOL)

namespace {

namespace fs = std::filesystem;

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The probe's figures by name; a figure that never came is left out.
std::map<std::string, double> probeFigures(const std::string& line) {
    std::map<std::string, double> figures;
    size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
        const size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        const std::string name = line.substr(at + 1, end - at - 1);
        const size_t colon = end + 1;
        at = end + 1;
        if (colon >= line.size() || line[colon] != ':' || line.compare(colon + 1, 4, "null") == 0) continue;
        figures[name] = std::strtod(line.c_str() + colon + 1, nullptr);
    }
    return figures;
}

struct ProbeRun {
    bool ok = false;
    std::map<std::string, double> figures;
    double processSeconds = 0;
};

ProbeRun runProbe(const std::string& root, bool showPage = false) {
    ProbeRun run;
    std::vector<std::string> arguments{"-platform", "offscreen"};
    if (showPage) arguments.push_back("--show-page");
    ToolRun tool = runTool(BRISQO_STARTUP_PROBE, arguments, root);
    run.processSeconds = tool.seconds;
    run.figures = probeFigures(tool.output);
    run.ok = run.figures.count("filled_s") > 0;
    return run;
}

const std::string& sampleMac() {
    static const std::string folder = [] {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-bench-sample-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return std::string();
        static std::string made = tmpl;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(made, ec);
        });
        std::string error;
        if (!generateSampleMac(tmpl, {}, &error)) {
            std::fprintf(stderr, "cannot lay out the sample Mac: %s\n", error.c_str());
            return std::string();
        }
        return fs::canonical(tmpl).string();
    }();
    return folder;
}

void BM_StartupOnSampleMac(benchmark::State& state) {
    const std::string& root = sampleMac();
    if (root.empty()) return state.SkipWithError("no sample Mac");
    runProbe(root);  // the first start writes the sample's settings; not counted
    std::map<std::string, std::vector<double>> series;
    for (auto _ : state) {
        ProbeRun run = runProbe(root);
        if (!run.ok) return state.SkipWithError("the probe did not see the list filled");
        state.SetIterationTime(run.figures["filled_s"]);
        for (const auto& [name, value] : run.figures) series[name].push_back(value);
    }
    for (const char* name : {"window_s", "finished_s", "filled_s", "rss_MiB", "peak_MiB", "web_processes"})
        state.counters[name] = median(series[name]);
    std::fprintf(stderr,
                 "sample Mac: window %.3f s, scan finished %.3f s, list filled with every size %.3f s after the "
                 "process start; %.1f MiB resident then (peak %.1f MiB), %.0f web processes (medians of %zu)\n",
                 median(series["window_s"]), median(series["finished_s"]), median(series["filled_s"]),
                 median(series["rss_MiB"]), median(series["peak_MiB"]), median(series["web_processes"]),
                 series["filled_s"].size());
}
BENCHMARK(BM_StartupOnSampleMac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MemoryAroundAPromotionPage(benchmark::State& state) {
    const std::string& root = sampleMac();
    if (root.empty()) return state.SkipWithError("no sample Mac");
    runProbe(root);  // the first start writes the sample's settings; not counted
    const char* names[] = {"rss_before_page_MiB", "rss_page_shown_MiB", "web_pss_shown_MiB", "rss_page_closed_MiB",
                           "web_pss_closed_MiB", "web_processes_closed", "page_processes_closed"};
    std::map<std::string, std::vector<double>> series;
    for (auto _ : state) {
        ProbeRun run = runProbe(root, true);
        if (!run.figures.count("rss_page_closed_MiB")) return state.SkipWithError("the probe showed no page");
        state.SetIterationTime(run.processSeconds);
        for (const char* name : names) series[name].push_back(run.figures[name]);
    }
    for (const char* name : names) state.counters[name] = median(series[name]);
    std::fprintf(stderr,
                 "sample Mac, offscreen: %.1f MiB resident before any web page; %.1f MiB with a page shown (web "
                 "processes %.1f MiB proportional); %.1f MiB after it closed (web processes %.1f MiB, %.0f left, "
                 "%.0f of them pages) (medians of %zu)\n",
                 median(series["rss_before_page_MiB"]), median(series["rss_page_shown_MiB"]),
                 median(series["web_pss_shown_MiB"]), median(series["rss_page_closed_MiB"]),
                 median(series["web_pss_closed_MiB"]), median(series["web_processes_closed"]),
                 median(series["page_processes_closed"]), series["rss_before_page_MiB"].size());
}
BENCHMARK(BM_MemoryAroundAPromotionPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgramScanAgainstScanTool(benchmark::State& state) {
    const std::string root = largeTree().physical;
    runProbe(root);
    runTool(BRISQO_SCAN_TOOL, {}, root);
    std::vector<double> programs, tools;
    double peak = 0;
    for (auto _ : state) {
        ProbeRun run = runProbe(root);
        if (!run.ok) return state.SkipWithError("the probe did not see the list filled");
        ToolRun tool = runTool(BRISQO_SCAN_TOOL, {}, root);
        if (!tool.ok) return state.SkipWithError("brisqo-scan failed");
        state.SetIterationTime(run.figures["scan_to_filled_s"]);
        programs.push_back(run.figures["scan_to_filled_s"]);
        tools.push_back(tool.seconds);
        peak = std::max(peak, run.figures["peak_MiB"]);
    }
    const double program = median(programs), tool = median(tools);
    state.counters["program_s"] = program;
    state.counters["scan_tool_s"] = tool;
    state.counters["ratio"] = tool > 0 ? program / tool : 0;
    state.counters["peak_MiB"] = peak;
    std::fprintf(stderr,
                 "large sample: program's scan to the list filled with every size %.3f s, whole brisqo-scan with "
                 "sizes %.3f s, ratio %.2f, program's peak %.1f MiB (medians of %zu)\n",
                 program, tool, tool > 0 ? program / tool : 0.0, peak, programs.size());
}
BENCHMARK(BM_ProgramScanAgainstScanTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#endif
