// Hostile property lists through the reader: each must be refused within a
// tenth of a second and a few MiB. The time is the benchmark's own; the
// memory is the growth of the peak resident size while one parse runs, taken
// in a forked child so that earlier runs do not hide it ("peak_growth_MiB").
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/PropertyList.h"
#include "support/HostilePropertyLists.h"

namespace {

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// KiB the peak grew by while parsing once in a child; -1 when it could not be measured.
double peakGrowthKiB(const std::string& bytes) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long before = peakKiB();
        auto parsed = platform::parsePropertyList(bytes);
        benchmark::DoNotOptimize(parsed);
        const long growth = peakKiB() - before;
        (void)!write(fds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(fds[1]);
    long growth = -1;
    if (child < 0 || read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return double(growth);
}

void BM_RefuseHostilePropertyList(benchmark::State& state, const std::string& bytes) {
    bool refused = true;
    for (auto _ : state) refused = refused && !platform::parsePropertyList(bytes).ok();
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
    state.counters["peak_growth_MiB"] = peakGrowthKiB(bytes) / 1024;
}

[[maybe_unused]] const bool registered = [] {
    for (auto& [name, bytes] : hostile::refusedShapes())
        benchmark::RegisterBenchmark(("BM_RefuseHostilePropertyList/" + name).c_str(), BM_RefuseHostilePropertyList,
                                     bytes)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
