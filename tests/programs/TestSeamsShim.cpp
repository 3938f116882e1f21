// The command shims as the bundle carries them, except that the interruption
// tests' faults are taken from the environment (a kill inside `defaults` or
// `launchctl` while it rewrites its file).
#include "Shims.h"
#include "programs/TestSeams.h"

int main(int argc, char** argv) {
    takeTestSeamsFromEnvironment();
    return shims::runShim(argc, argv);
}
