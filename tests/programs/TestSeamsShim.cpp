// The command shims as the bundle carries them, except that the tests'
// faults are taken from the environment: the interruption tests' (a kill
// inside `defaults` or `launchctl` while it rewrites its file), and
// BRISQO_SHIM_DENY_AUTOMATION, the applications (comma-separated) that
// refuse the program's Apple events.
#include <cstdlib>
#include <string>
#include <vector>

#include "OsaScript.h"
#include "Shims.h"
#include "programs/TestSeams.h"

int main(int argc, char** argv) {
    takeTestSeamsFromEnvironment();
    if (const char* denied = std::getenv("BRISQO_SHIM_DENY_AUTOMATION")) {
        std::vector<std::string> applications;
        const std::string list = denied;
        for (size_t start = 0; start <= list.size();) {
            const size_t comma = list.find(',', start);
            applications.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        shims::denyAutomationForTesting(std::move(applications));
    }
    return shims::runShim(argc, argv);
}
