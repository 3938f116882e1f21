// brisqo-sample-tree <folder> [--user NAME] [--large [N]]
// Lays out the sample Mac in <folder> (created when missing), ready to be used
// as BRISQO_ROOT. With --large, the large sample for benchmarks instead: N
// applications (500 when no number follows) with about 200 service files each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SampleTree.h"
#include "platform/Text.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: brisqo-sample-tree <folder> [--user NAME] [--large [N]]\n");
    return 2;
}

bool isCount(std::string_view text) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    SampleTreeOptions options;
    int large = -1;  // applications of the large sample; -1: the ordinary sample
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--user") {
            if (++i >= argc) return usage();
            options.userName = argv[i];
        } else if (arg == "--large") {
            large = 500;
            if (i + 1 < argc && isCount(argv[i + 1])) large = std::atoi(argv[++i]);
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (folder.empty()) {
            folder = arg;
        } else {
            return usage();
        }
    }
    if (folder.empty()) return usage();

    // It names paths in the folder as given: escaped for the terminal.
    std::string error;
    if (large >= 0) {
        LargeTreeSummary summary;
        if (!generateLargeMac(folder, large, options, &error, &summary)) {
            std::fprintf(stderr, "brisqo-sample-tree: %s\n", platform::escapedForTerminal(error).c_str());
            return 1;
        }
        std::printf("%d applications, %d remains, %llu files in bundles, %llu files in the Library, %llu folders\n",
                    summary.applications, summary.remains, (unsigned long long)summary.bundleFiles,
                    (unsigned long long)summary.libraryFiles, (unsigned long long)summary.folders);
        return 0;
    }
    if (!generateSampleMac(folder, options, &error)) {
        std::fprintf(stderr, "brisqo-sample-tree: %s\n", platform::escapedForTerminal(error).c_str());
        return 1;
    }
    return 0;
}
