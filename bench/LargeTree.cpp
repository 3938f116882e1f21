/*
 * Provides the benchmarks' sample tree and the baseline walk. The first call to largeTree builds
 * the tree: either the canonical path in BRISQO_BENCH_TREE, or a fresh mkdtemp folder that
 * generateLargeMac fills with BRISQO_BENCH_APPS applications (500 by default) and that is removed
 * at exit. Either way the path becomes the process's root.
 */
#include "LargeTree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "SampleTree.h"
#include "platform/Root.h"

namespace fs = std::filesystem;

namespace {

// Stays empty when an existing tree was given, so removeGenerated deletes nothing in that case.
std::string g_generated;

void removeGenerated() {
    std::error_code ec;
    if (!g_generated.empty()) fs::remove_all(g_generated, ec);
}

LargeTree makeTree() {
    LargeTree tree;
    if (const char* given = std::getenv("BRISQO_BENCH_TREE"); given && *given) {
        tree.physical = fs::canonical(given).string();
    } else {
        const char* apps = std::getenv("BRISQO_BENCH_APPS");
        tree.applications = apps && *apps ? std::atoi(apps) : 500;
        std::string tmpl = (fs::temp_directory_path() / "brisqo-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        g_generated = tmpl;
        std::atexit(removeGenerated);
        std::string error;
        LargeTreeSummary summary;
        if (!generateLargeMac(tmpl, tree.applications, {}, &error, &summary))
            throw std::runtime_error("cannot lay out the large sample: " + error);
        std::fprintf(stderr, "large sample: %d applications, %llu files in the Library, %llu in bundles\n",
                     summary.applications, (unsigned long long)summary.libraryFiles,
                     (unsigned long long)summary.bundleFiles);
        tree.physical = fs::canonical(tmpl).string();
    }
    platform::setRootForTesting(tree.physical);
    return tree;
}

}  // namespace

const LargeTree& largeTree() {
    static const LargeTree tree = makeTree();
    return tree;
}

uint64_t lstatWalk(const std::string& folder) {
    uint64_t entries = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    while (dirent* e = ::readdir(dir)) {
        // Skipping "." and ".." keeps the recursion from revisiting the folder or its parent.
        // Entries lstat cannot read are left uncounted, and a folder that cannot be opened adds 0.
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
