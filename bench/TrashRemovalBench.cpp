// Removal to the Trash through the item engine against the plainest move of
// the same files: 10,000 files of the user's Library, each the registry's
// item of its file, removed with the default settings (log of removed files
// on, no helper program running); then an identical set of files (same
// folders, names and file system) renamed one by one into a folder beside the
// Trash. The counters give both times and the ratio rename / removal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "removal/UnifiedRemover.h"
#include "support/TempRoot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kFiles = std::getenv("BRISQO_BENCH_REMOVE_FILES") ? std::atoi(std::getenv("BRISQO_BENCH_REMOVE_FILES")) : 10000;
constexpr int kFolders = 100;

// Logical paths of the files: kFolders folders of kFiles / kFolders files,
// every name unique so that both targets are flat folders without clashes.
std::vector<std::string> filePaths(const TempRoot& root) {
    std::vector<std::string> paths;
    paths.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/Library/Caches/com.example.bench/%03d/file-%05d.cache", i % kFolders, i);
        paths.push_back(root.home() + name);
    }
    return paths;
}

void writeFiles(const TempRoot& root, const std::vector<std::string>& paths) {
    for (int f = 0; f < kFolders; ++f) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "/Library/Caches/com.example.bench/%03d", f);
        root.mkdir(root.home() + folder);
    }
    for (const auto& path : paths) {
        int fd = ::open(root.phys(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)::write(fd, "cache", 5);
            ::close(fd);
        }
    }
}

void emptyFolder(const std::string& physical) {
    std::error_code ec;
    fs::remove_all(physical, ec);
    fs::create_directories(physical, ec);
}

// The engine's pass over the registry's items of the files; seconds, or a
// negative value when an item failed or the run did not end.
double removeThroughEngine(const std::vector<std::string>& paths) {
    AppDependencyItemGenerator::GetInstance().clearCache();
    UnifiedRemover::Items items;
    items.reserve(paths.size());
    for (const auto& path : paths) {
        auto record = DepFileItem::initWithFileItemWithGroup(FileItem::createTreeForPathWithDeep(path, 0),
                                                             APP_DEP_GROUP_CACHES);
        items.push_back(AppDependencyItemGenerator::GetInstance().createWithDepItem(record));
    }
    auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
    bool done = false;
    const auto start = Clock::now();
    remover->removeItemsWithListenerCompletion(std::move(items), {}, [&] { done = true; });
    if (!platform::runMainQueueUntil([&] { return done; }, 600)) return -1;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    platform::drainMainQueue();
    auto failed = remover->getNotRemovedInfo();
    AppDependencyItemGenerator::GetInstance().clearCache();
    return failed && failed->empty() ? seconds : -1;
}

// The platform's move to the Trash alone, item after item on this thread
// through one mover as the engine's file remover does it: what the engine's
// queues and bookkeeping add comes on top of it.
double trashDirectly(const std::vector<std::string>& paths) {
    const std::string trash = PathsGenerator::GetInstance().buildTrashDirectory();
    platform::TrashMover mover;
    const auto start = Clock::now();
    for (const auto& path : paths)
        if (!mover.move(path, trash)) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// rename(2) of each file into the folder; seconds, or negative on a failure.
double renameInto(const TempRoot& root, const std::vector<std::string>& paths, const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> moves;
    moves.reserve(paths.size());
    for (const auto& path : paths)
        moves.emplace_back(root.phys(path), root.phys(folder + "/" + platform::lastPathComponent(path)));
    const auto start = Clock::now();
    for (const auto& [from, to] : moves)
        if (::rename(from.c_str(), to.c_str()) != 0) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RemoveToTrashAgainstRename(benchmark::State& state) {
    const std::string previousRoot = platform::rootFolder();
    double removalTotal = 0, renameTotal = 0, directTotal = 0;
    int64_t runs = 0;
    {
        TempRoot root("bench");
        const auto paths = filePaths(root);
        const std::string trash = root.home() + "/.Trash";
        const std::string beside = root.home() + "/.Trash-baseline";
        for (auto _ : state) {
            emptyFolder(root.phys(trash));
            emptyFolder(root.phys(beside));
            writeFiles(root, paths);
            double removal = removeThroughEngine(paths);
            writeFiles(root, paths);
            double rename = renameInto(root, paths, beside);
            emptyFolder(root.phys(trash));
            writeFiles(root, paths);
            double direct = trashDirectly(paths);
            if (removal < 0 || rename < 0 || direct < 0) {
                state.SkipWithError(removal < 0 ? "an item was not removed" : "a rename failed");
                break;
            }
            state.SetIterationTime(removal);
            removalTotal += removal;
            renameTotal += rename;
            directTotal += direct;
            ++runs;
        }
    }
    platform::setRootForTesting(previousRoot);
    if (runs == 0) return;
    const double ratio = renameTotal / removalTotal;
    state.counters["files"] = kFiles;
    state.counters["removal_s"] = removalTotal / double(runs);
    state.counters["rename_s"] = renameTotal / double(runs);
    state.counters["trash_move_only_s"] = directTotal / double(runs);
    state.counters["rename/removal"] = ratio;
    state.counters["move/rename"] = directTotal / renameTotal;
    std::fprintf(stderr,
                 "removal to the Trash: %.3f s per %d files (the platform's moves alone: %.3f s), rename: %.3f s, "
                 "ratio rename/removal %.2f, moves alone/rename %.2f\n",
                 removalTotal / double(runs), kFiles, directTotal / double(runs), renameTotal / double(runs), ratio,
                 directTotal / renameTotal);
}

BENCHMARK(BM_RemoveToTrashAgainstRename)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
