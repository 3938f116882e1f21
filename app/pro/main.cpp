#include "platform/ProcessTable.h"
#include "pro/ProProgram.h"

int main(int argc, char** argv) {
    // First of all: the program may start the privileged helper, so no other
    // process of the user may attach to it or read its memory.
    platform::keepOtherProcessesOut();
    return runBrisqoPro(argc, argv);
}
