/*
 * Hands the process's arguments to shims::runShim and exits with whatever status it returns.
 */
#include "Shims.h"

int main(int argc, char** argv) { return shims::runShim(argc, argv); }
