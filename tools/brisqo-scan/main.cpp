// brisqo-scan: the program's full scan without a window, on the root named by
// BRISQO_ROOT. Prints every entry of the lists as one JSON object per line,
// then {"seconds": <time of the scan>}; with --report FILE it also writes the
// separation report of the scan to FILE (a path of the real file system);
// with --extensions it also prints every extension item, before the time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "ScanRunner.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/SeparationReport.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "removal/InterruptedRunCleanup.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: brisqo-scan [--report FILE] [--no-sizes] [--extensions]\n"
                 "Scans the Mac under BRISQO_ROOT as the program does and prints every list entry as JSON.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string reportFile;
    bool waitForSizes = true;
    bool extensions = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportFile = argv[++i];
        } else if (std::strcmp(argv[i], "--no-sizes") == 0) {
            waitForSizes = false;
        } else if (std::strcmp(argv[i], "--extensions") == 0) {
            extensions = true;
        } else {
            usage();
            return 2;
        }
    }

    platform::setCurrentThreadAsMain();
    removeWhatAnInterruptedRunLeft();
    if (auto broken = KnowledgeBase::sharedInstance().unreadableReason()) {
        std::fprintf(stderr, "brisqo-scan: %s No scan was made.\n", platform::escapedForTerminal(*broken).c_str());
        endToolRun(1);
    }

    ScanRunResult result = runFullScan(600, waitForSizes);
    if (!result.finished) {
        std::fprintf(stderr, "brisqo-scan: the scan did not finish\n");
        endToolRun(1);
    }
    if (extensions && !waitForLateExtensionItems())
        std::fprintf(stderr, "brisqo-scan: some extension items may be missing: their search did not end in time\n");
    for (const auto& line : scanEntriesAsJsonLines()) std::cout << line << '\n';
    if (extensions)
        for (const auto& line : extensionItemsAsJsonLines()) std::cout << line << '\n';
    nlohmann::json seconds;
    seconds["seconds"] = result.seconds;
    std::cout << seconds.dump() << '\n';
    std::cout.flush();

    int status = 0;
    if (!reportFile.empty()) {
        std::ofstream out(reportFile, std::ios::binary | std::ios::trunc);
        out << SeparationReport::createReport();
        if (!out) {
            std::fprintf(stderr, "brisqo-scan: cannot write %s\n", platform::escapedForTerminal(reportFile).c_str());
            status = 1;
        }
    }
    endToolRun(status);
}
