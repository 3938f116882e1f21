#include "LargeTree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "SampleTree.h"
#include "platform/Root.h"

namespace fs = std::filesystem;

namespace {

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
