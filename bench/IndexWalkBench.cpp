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

uint64_t lstatWalk(const std::string& folder) {
    uint64_t entries = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        ++entries;
        if (S_ISDIR(st.st_mode)) entries += lstatWalk(path);
    }
    ::closedir(dir);
    return entries;
}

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
