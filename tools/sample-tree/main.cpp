// brisqo-sample-tree <folder> [--user NAME]
// Lays out the sample Mac in <folder> (created when missing), ready to be used
// as BRISQO_ROOT.
#include <cstdio>
#include <string>
#include <string_view>

#include "SampleTree.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: brisqo-sample-tree <folder> [--user NAME]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    SampleTreeOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--user") {
            if (++i >= argc) return usage();
            options.userName = argv[i];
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

    std::string error;
    if (!generateSampleMac(folder, options, &error)) {
        std::fprintf(stderr, "brisqo-sample-tree: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
