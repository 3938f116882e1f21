#include "RemoveTool.h"
#include "platform/ProcessTable.h"

int main(int argc, char** argv) {
    // First of all: the tool may start the privileged helper, so no other
    // process of the user may attach to it or read its memory.
    platform::keepOtherProcessesOut();
    return removeToolMain(argc, argv);
}
