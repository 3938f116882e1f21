// Brisqo_Pro as the bundle carries it, except that the privileged helper's
// launcher is the tests' stand-in named in the environment, and the
// end-to-end tests' automation hook may act.
#include "common/AutomationHook.h"
#include "platform/ProcessTable.h"
#include "pro/ProProgram.h"
#include "programs/StandInLauncher.h"

int main(int argc, char** argv) {
    platform::keepOtherProcessesOut();
    takeStandInLauncherFromEnvironment();
    AutomationHook::allowInTestProgram();
    return runBrisqoPro(argc, argv);
}
