// brisqo-remove as the bundle carries it, except that the privileged
// helper's launcher is the tests' stand-in named in the environment, and the
// interruption tests' faults are taken from the environment.
#include <cstdlib>
#include <string_view>

#include "RemoveTool.h"
#include "platform/ProcessTable.h"
#include "programs/StandInLauncher.h"
#include "programs/TestSeams.h"
#include "removal/UnifiedRemover.h"

int main(int argc, char** argv) {
    platform::keepOtherProcessesOut();
    takeStandInLauncherFromEnvironment();
    takeTestSeamsFromEnvironment();
    if (const char* lists = std::getenv("BRISQO_TEST_LIST_FAULT"))
        UnifiedRemover::setKillBeforeFollowersPassForTesting(std::string_view(lists) == "kill-before-lists");
    return removeToolMain(argc, argv);
}
