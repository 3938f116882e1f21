// brisqo-remove as the bundle carries it, except that the privileged
// helper's launcher is the tests' stand-in named in the environment, and the
// interruption tests' faults are taken from the environment.
#include "RemoveTool.h"
#include "platform/ProcessTable.h"
#include "programs/StandInLauncher.h"
#include "programs/TestSeams.h"

int main(int argc, char** argv) {
    platform::keepOtherProcessesOut();
    takeStandInLauncherFromEnvironment();
    takeTestSeamsFromEnvironment();
    return removeToolMain(argc, argv);
}
