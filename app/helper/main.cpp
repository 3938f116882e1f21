/*
 * The helper executable's entry point; all its work is in runBrisqoProHelper.
 */
#include "helper/HelperProgram.h"

int main(int argc, char** argv) { return runBrisqoProHelper(argc, argv); }
