// The metadata index's walk of the whole root against the plainest possible
// walk of the same folders (readdir and lstat of every entry, no links
// followed): what the index costs beyond visiting every file once.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "LargeTree.h"
#include "platform/MetadataQuery.h"

namespace {

void BM_MetadataIndexWalk(benchmark::State& state) {
    largeTree();
    uint64_t apps = 0;
    for (auto _ : state) {
        apps = 0;
        platform::indexApplicationBundles({}, [&](platform::MetadataItem item) {
            ++apps;
            benchmark::DoNotOptimize(item.fsSize);
        });
    }
    state.counters["applications"] = double(apps);
}
BENCHMARK(BM_MetadataIndexWalk)->Unit(benchmark::kMillisecond);

void BM_PlainLstatWalk(benchmark::State& state) {
    const std::string root = largeTree().physical;
    uint64_t entries = 0;
    for (auto _ : state) {
        entries = lstatWalk(root);
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_PlainLstatWalk)->Unit(benchmark::kMillisecond);

}  // namespace
