// Brisqo_Pro_Helper as the bundle carries it, except that the end-to-end
// tests' automation hook may act (the bundle's own helper never lets it).
#include "common/AutomationHook.h"
#include "helper/HelperProgram.h"

int main(int argc, char** argv) {
    AutomationHook::allowInTestProgram();
    return runBrisqoProHelper(argc, argv);
}
